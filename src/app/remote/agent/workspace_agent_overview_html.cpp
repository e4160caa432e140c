/*
 * Assembles the overview page as one HTML string: head with styles and an early script, project
 * cards, message line, session panel, dialogs, and last the data and the page script. The markup
 * is rendered in one language, while scriptData() embeds the labels of all languages beside the
 * projects. The order matters at the end: an inline script runs as soon as the browser has parsed
 * it, so the elements and the JSON block must stand before the page script.
 */
#include "workspace_agent_overview_html.h"

#include "overview_artwork.h"
#include "overview_labels.h"
#include "overview_markup.h"
#include "overview_project_card.h"
#include "overview_session_panel.h"

#include "remote/agent/overview_page_assets.h"
#include "remote/overview_language.h"

#include <QSysInfo>

namespace corvane::remote {

namespace {

// Everything the script needs, as one JSON object.
QString scriptData(const OverviewLabels& labels, const QList<WorkspaceAgentOverviewProject>& projects)
{
    // The labels of every language are keyed by their code, so the page can look up another
    // language's texts without a further request.
    core::OrderedJsonObject languages;
    for (const QString& code : overviewLanguages())
        languages.insert(code, OverviewLabels::forLanguage(code).toJson());
    core::OrderedJsonObject icons;
    // Only the icons named here reach the page's data; a further one that the script is to draw
    // must be added to this list.
    for (const QString& name :
        { QStringLiteral("stop"), QStringLiteral("open"), QStringLiteral("clone"), QStringLiteral("play") })
        icons.insert(name, OverviewArtwork::buttonIconSvg(name));
    QList<core::OrderedJsonObject> projectList;
    for (const WorkspaceAgentOverviewProject& project : projects)
        projectList.append(project.toJson());

    // The single texts and the two maps come from the labels the page is rendered with, so they
    // agree with the markup on first display.
    core::OrderedJsonObject data;
    data.insert(QStringLiteral("language"), labels.language)
        .insert(QStringLiteral("languages"), languages)
        .insert(QStringLiteral("actions"), OverviewLabels::mapJson(labels.actions))
        .insert(QStringLiteral("statuses"), OverviewLabels::mapJson(labels.statuses))
        .insert(QStringLiteral("start"), labels.start)
        .insert(QStringLiteral("clone"), labels.clone)
        .insert(QStringLiteral("stop"), labels.stop)
        .insert(QStringLiteral("open"), labels.open)
        .insert(QStringLiteral("icons"), icons)
        .insert(QStringLiteral("projects"), projectList);
    // The result stands inside a script element, where HTML entities are not decoded and a literal
    // closing tag in a project name would end the element. That is why it goes through
    // scriptJson() and not escapeHtml().
    return OverviewMarkup::scriptJson(data.toJson());
}

QString projectGrid(const OverviewLabels& labels, const QList<WorkspaceAgentOverviewProject>& projects)
{
    QString html = QStringLiteral("<section id=\"project-grid\" class=\"grid\">");
    // Without projects the section itself remains, holding one paragraph, so its id is present on
    // the page in both cases.
    if (projects.isEmpty()) {
        html += QStringLiteral("<p class=\"empty\" data-i18n=\"emptyProjects\">%1</p>")
                    .arg(OverviewMarkup::escapeHtml(labels.emptyProjects));
    }
    for (const WorkspaceAgentOverviewProject& project : projects)
        html += OverviewProjectCard::card(project, labels);
    return html + QStringLiteral("</section>");
}

QString dialogs(const OverviewLabels& labels)
{
    // Both dialogs start hidden, and their titles, texts and list are empty. The label of the
    // close button is the only text filled in here.
    return QStringLiteral(
        "<div id=\"loading-dialog\" class=\"dialog-backdrop\" hidden>"
        "<div class=\"dialog loading\" role=\"dialog\" aria-modal=\"true\" aria-labelledby=\"loading-title\">"
        "<div class=\"spinner\" aria-hidden=\"true\"></div><h2 id=\"loading-title\"></h2>"
        "<p id=\"loading-message\"></p></div></div>"
        "<div id=\"missing-dialog\" class=\"dialog-backdrop\" hidden>"
        "<div class=\"dialog\" role=\"dialog\" aria-modal=\"true\" aria-labelledby=\"missing-title\">"
        "<div class=\"dialog-head\"><h2 id=\"missing-title\"></h2>"
        "<button id=\"missing-close\" class=\"dialog-close\" type=\"button\" aria-label=\"%1\">&times;</button>"
        "</div><p id=\"missing-body\"></p><ul id=\"missing-list\"></ul></div></div>")
        .arg(OverviewMarkup::escapeHtml(labels.close));
}

} // namespace

QString buildWorkspaceAgentOverviewHtml(const WorkspaceAgentOverviewContext& context, const QString& hostName,
    const QString& language, const QList<WorkspaceAgentOverviewProject>& projects,
    const std::optional<QString>& operatingSystem)
{
    const OverviewLabels labels = OverviewLabels::forLanguage(language);
    const QString icon = OverviewArtwork::pageIconDataUrl();
    QString html;
    // One arg() call with three values replaces all places in a single pass. With chained calls, a
    // title that contained "%3" would be taken for a placeholder and receive the icon.
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                           "<meta name=\"color-scheme\" content=\"light dark\">\n<title>%2</title>\n"
                           "<link rel=\"icon\" type=\"image/png\" sizes=\"160x160\" href=\"%3\">\n"
                           "<link rel=\"apple-touch-icon\" sizes=\"160x160\" href=\"%3\">\n")
                .arg(labels.language, OverviewMarkup::escapeHtml(labels.title), icon);
    // Styles and scripts are joined with + and kept out of any arg() template, where a percent
    // sign before a digit in them would count as a placeholder.
    html += QStringLiteral("<style>\n") + QString::fromUtf8(overview_page_assets::styleSheet)
        + QStringLiteral("</style>\n<script>\n") + QString::fromUtf8(overview_page_assets::headScript)
        + QStringLiteral("</script>\n</head>\n<body>\n<main class=\"page\">\n");
    html += QStringLiteral("<header class=\"page-header\"><h1 id=\"page-title\" data-i18n=\"title\">%1</h1>"
                           "<p id=\"page-subtitle\" data-i18n=\"subtitle\">%2</p></header>\n")
                .arg(OverviewMarkup::escapeHtml(labels.title), OverviewMarkup::escapeHtml(labels.subtitle));
    html += projectGrid(labels, projects) + QLatin1Char('\n');
    html += QStringLiteral("<p id=\"message\" class=\"message\" role=\"status\" aria-live=\"polite\"></p>\n");
    html += OverviewSessionPanel::panel(context, labels, hostName, operatingSystem.value_or(QSysInfo::productType()));
    html += QStringLiteral("\n</main>\n") + dialogs(labels) + QLatin1Char('\n');
    // A block of type application/json is not run by the browser; it only holds text that a script
    // can find by its id and parse.
    html += QStringLiteral("<script type=\"application/json\" id=\"overview-data\">") + scriptData(labels, projects)
        + QStringLiteral("</script>\n<script>\n") + QString::fromUtf8(overview_page_assets::pageScript)
        + QStringLiteral("</script>\n</body>\n</html>\n");
    return html;
}

} // namespace corvane::remote
