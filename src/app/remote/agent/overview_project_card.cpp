/*
 * Builds a project's card as one HTML string: icon, name, status, optional description and the
 * action buttons. Project data comes in raw and is escaped at the point where it enters the
 * markup, so helpers are handed plain text and a second escape on the way would show up on the
 * page. Values for inline handlers pass two layers, first as quoted script strings and then, with
 * the whole handler, as attribute text. The image helper also serves the session panel's badges.
 */
#include "overview_project_card.h"

#include "overview_artwork.h"
#include "overview_markup.h"

namespace corvane::remote {

namespace {

QString escape(const QString& text)
{
    return OverviewMarkup::escapeHtml(text);
}

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + OverviewMarkup::jsString(text) + QLatin1Char('\'');
}

// Expects the handler and the label unescaped and escapes both itself. The style, the extra
// attributes and the icon's markup go in as they are, so they must be fixed text or finished
// markup. Extra attributes need a leading space, as they follow the class attribute directly.
QString button(const QString& style, const QString& handler, const QString& icon, const QString& label,
    const QString& extraAttributes = {})
{
    return QStringLiteral("<button type=\"button\" class=\"btn %1\"%2 onclick=\"%3\">%4<span>%5</span></button>")
        .arg(style, extraAttributes, escape(handler), OverviewProjectCard::buttonIcon(icon), escape(label));
}

} // namespace

QString OverviewProjectCard::card(const WorkspaceAgentOverviewProject& project, const OverviewLabels& labels)
{
    // One arg() call with all values fills the placeholders in a single pass. With chained calls,
    // a "%2" inside a project id would be taken for a placeholder.
    QString html = QStringLiteral("<article class=\"card\" data-project-id=\"%1\" data-project-slug=\"%2\">")
                       .arg(escape(project.projectId), escape(project.projectSlug));
    html += QStringLiteral("<div class=\"card-head\">") + projectIcon(project);
    html += QStringLiteral("<div class=\"card-heading\"><h2 class=\"project-name\">%1</h2>")
                .arg(escape(project.projectName));
    const QString cssClass = statusClass(project.status);
    // The class needs no escape because statusClass returns one of three fixed words or nothing:
    // "running" gives the classes "status running", an unlisted status just "status". The visible
    // label is still escaped.
    html += QStringLiteral("<p class=\"status%1\" data-role=\"status\">%2</p></div></div>")
                .arg(cssClass.isEmpty() ? QString() : QLatin1Char(' ') + cssClass,
                    escape(labels.statusLabel(project.status)));
    if (const QString description = project.description.trimmed(); !description.isEmpty())
        html += QStringLiteral("<p class=\"description\">%1</p>").arg(escape(description));
    html += QStringLiteral("<div class=\"actions\" data-role=\"actions\">") + actions(project, labels)
        + QStringLiteral("</div></article>");
    return html;
}

QString OverviewProjectCard::projectIcon(const WorkspaceAgentOverviewProject& project)
{
    // Kept unescaped, since the two branches below need different treatment: the span escapes it
    // as HTML, the image helper first makes it a script string.
    const QString initials = OverviewMarkup::projectInitials(project.projectName, project.projectSlug);
    const QString url = project.iconUrl.value_or(QString()).trimmed();
    const QString inner = url.isEmpty() ? QStringLiteral("<span class=\"initials\">%1</span>").arg(escape(initials))
                                        : imageWithInitialsFallback(url, initials, true);
    return QStringLiteral("<div class=\"project-icon\">") + inner + QStringLiteral("</div>");
}

QString OverviewProjectCard::buttonIcon(const QString& name)
{
    return OverviewArtwork::buttonIconSvg(name);
}

QString OverviewProjectCard::imageWithInitialsFallback(const QString& url, const QString& initials, bool lazy)
{
    // The browser undoes the HTML entities before it runs the handler, so the script string has to
    // be correct on its own. That is why the initials are quoted first and the handler is escaped
    // as a whole afterwards.
    const QString handler = QStringLiteral("overviewImageFailed(this, %1)").arg(quoted(initials));
    return QStringLiteral("<img src=\"%1\" alt=\"\"%2 onerror=\"%3\">")
        .arg(escape(url), lazy ? QStringLiteral(" loading=\"lazy\"") : QString(), escape(handler));
}

QString OverviewProjectCard::actions(const WorkspaceAgentOverviewProject& project, const OverviewLabels& labels)
{
    QString html;
    const bool running = project.status == QLatin1String("running");
    const QString icon = project.needsClone ? QStringLiteral("clone") : QStringLiteral("play");
    const QString label = project.needsClone ? labels.clone : labels.start;
    QStringList missing;
    for (const QString& tool : project.missingDependencies) {
        if (!tool.trimmed().isEmpty())
            missing.append(tool.trimmed());
    }
    // Running comes before the check for missing tools, so a running project can be stopped even
    // when a tool it needs is gone.
    if (running) {
        html += button(QStringLiteral("btn-danger"),
            QStringLiteral("overviewStop(%1, %2)").arg(quoted(project.projectSlug), quoted(project.projectId)),
            QStringLiteral("stop"), labels.stop);
    } else if (project.missingDependencies.isEmpty()) {
        // The clone flag goes in as a bare true or false. Quoted, 'false' would be a non-empty
        // string, which a script takes as true.
        html += button(QStringLiteral("btn-success"),
            QStringLiteral("overviewStart(%1, %2, %3, %4)")
                .arg(quoted(project.projectSlug), quoted(project.projectId),
                    project.needsClone ? QStringLiteral("true") : QStringLiteral("false"), quoted(project.projectName)),
            icon, label);
    } else {
        // Marked with aria-disabled rather than disabled: a truly disabled button gets no clicks,
        // and the handler that is given the missing tools would not run.
        html += button(QStringLiteral("btn-disabled"),
            QStringLiteral("overviewShowMissing(%1, %2)")
                .arg(quoted(project.projectName), OverviewMarkup::jsonEncodeList(missing)),
            icon, label, QStringLiteral(" aria-disabled=\"true\""));
    }
    // The check trims the address and so does the link below, so the text that passed is the text
    // that is opened.
    if (running && !project.remoteUrl.isEmpty() && OverviewMarkup::isWebUrl(project.remoteUrl)) {
        html += QStringLiteral("<a class=\"btn btn-open\" href=\"%1\" target=\"_blank\" rel=\"noopener noreferrer\">"
                               "%2<span>%3</span></a>")
                    .arg(escape(project.remoteUrl.trimmed()), buttonIcon(QStringLiteral("open")), escape(labels.open));
    }
    return html;
}

QString OverviewProjectCard::statusClass(const QString& status)
{
    // Only these words reach the class attribute, which the card fills without escaping. A status
    // added here must stay a plain class name.
    if (status == QLatin1String("running") || status == QLatin1String("starting") || status == QLatin1String("error"))
        return status;
    return {};
}

} // namespace corvane::remote
