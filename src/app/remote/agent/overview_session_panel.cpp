/*
 * Builds the session panel from up to three blocks in a fixed order: user, host, organization. The
 * host block is made first, because whether it is empty helps decide if there is a panel at all.
 * User and organization share one badge helper, which shows an image or, without an address, the
 * initials. Names are trimmed and escaped where they enter the markup, while the blocks themselves
 * are finished HTML and must not be escaped again.
 */
#include "overview_session_panel.h"

#include "overview_artwork.h"
#include "overview_markup.h"
#include "overview_project_card.h"

namespace corvane::remote {

QString OverviewSessionPanel::panel(const WorkspaceAgentOverviewContext& context, const OverviewLabels& labels,
    const QString& hostName, const QString& operatingSystem)
{
    const QString host = hostBlock(labels, hostName, operatingSystem);
    if (!context.hasUser() && !context.hasOrganization() && host.isEmpty())
        return {};
    // The extra class depends on the context alone; a host block does not count as session
    // information here.
    QString html = QStringLiteral("<section class=\"session-panel%1\">")
                       .arg(context.hasSessionInfo() ? QString() : QStringLiteral(" host-only"));
    if (context.hasUser())
        html += userBlock(context, labels);
    html += host;
    if (context.hasOrganization())
        html += organizationBlock(context, labels);
    return html + QStringLiteral("</section>");
}

QString OverviewSessionPanel::hostBlock(
    const OverviewLabels& labels, const QString& hostName, const QString& operatingSystem)
{
    const QString host = hostName.trimmed();
    if (host.isEmpty())
        return {};
    // Reduces the name to one of four keys, and the icon, the label and the data-os attribute all
    // use that key. "Ubuntu" therefore gets the icon and the label of "linux".
    const QString osKey = OverviewMarkup::normalizeOperatingSystem(operatingSystem);
    // "%4" stands twice and both places get the host name. All values go into one arg() call, so a
    // percent sign with a digit in the host name or in the icon's address is not taken for a
    // placeholder.
    return QStringLiteral("<div class=\"session-block host\" data-os=\"%1\">%2<div class=\"session-text\">"
                          "<span class=\"session-label\" data-i18n=\"hostLabel\">%3</span>"
                          "<strong class=\"session-value\" title=\"%4\">%4</strong>"
                          "<span class=\"session-detail os-label\">%5</span></div></div>")
        .arg(OverviewMarkup::escapeHtml(osKey), osIconMarkup(osKey), OverviewMarkup::escapeHtml(labels.hostLabel),
            OverviewMarkup::escapeHtml(host), OverviewMarkup::escapeHtml(labels.osLabel(osKey)));
}

QString OverviewSessionPanel::osIconMarkup(const QString& osKey)
{
    const QString url = OverviewArtwork::osIconDataUrl(osKey);
    // Without an icon for the key a placeholder element takes its place. Like the empty alt text
    // below, aria-hidden keeps it from screen readers, which still get the system's name from the
    // label beside it.
    if (url.isEmpty())
        return QStringLiteral("<span class=\"os-icon os-placeholder\" aria-hidden=\"true\"></span>");
    // The address is not escaped here, so osIconDataUrl has to return text that can stand in a
    // double-quoted attribute.
    return QStringLiteral("<img class=\"os-icon\" src=\"%1\" width=\"36\" height=\"36\" alt=\"\">").arg(url);
}

QString OverviewSessionPanel::userBlock(const WorkspaceAgentOverviewContext& context, const OverviewLabels& labels)
{
    // The initials are passed on raw, as badge escapes them for the form it chooses. A blank name
    // gives "?", since userInitials has no other fallback.
    QString html = QStringLiteral("<div class=\"session-block user\">")
        + badge(QStringLiteral("avatar"), context.userAvatarUrl, OverviewMarkup::userInitials(context.userName));
    html += QStringLiteral("<div class=\"session-text\"><span class=\"session-label\" data-i18n=\"userLabel\">%1</span>"
                           "<strong class=\"session-value\">%2</strong>")
                .arg(OverviewMarkup::escapeHtml(labels.userLabel),
                    OverviewMarkup::escapeHtml(context.userName.trimmed()));
    // A blank address leaves out the whole line instead of an empty element.
    if (const QString email = context.userEmail.trimmed(); !email.isEmpty())
        html += QStringLiteral("<span class=\"session-detail\">%1</span>").arg(OverviewMarkup::escapeHtml(email));
    return html + QStringLiteral("</div></div>");
}

QString OverviewSessionPanel::organizationBlock(
    const WorkspaceAgentOverviewContext& context, const OverviewLabels& labels)
{
    // The badge follows the text here, while in the user block it comes first. For a blank
    // organization name the fallback "org" gives the initials "OR".
    return QStringLiteral("<div class=\"session-block organization\"><div class=\"session-text\">"
                          "<span class=\"session-label\" data-i18n=\"organizationLabel\">%1</span>"
                          "<strong class=\"session-value\">%2</strong></div>%3</div>")
        .arg(OverviewMarkup::escapeHtml(labels.organizationLabel),
            OverviewMarkup::escapeHtml(context.organizationName.trimmed()),
            badge(QStringLiteral("logo"), context.organizationLogoUrl,
                OverviewMarkup::projectInitials(context.organizationName, QStringLiteral("org"))));
}

QString OverviewSessionPanel::badge(const QString& cssClass, const QString& imageUrl, const QString& initials)
{
    const QString url = imageUrl.trimmed();
    // Initials in a span are escaped here; the image helper gets them raw because it escapes them
    // itself. The false turns lazy loading off for the panel's images.
    const QString inner = url.isEmpty()
        ? QStringLiteral("<span class=\"initials\">%1</span>").arg(OverviewMarkup::escapeHtml(initials))
        : OverviewProjectCard::imageWithInitialsFallback(url, initials, false);
    // The class goes in as it is, so callers pass fixed words only.
    return QStringLiteral("<div class=\"%1\">%2</div>").arg(cssClass, inner);
}

} // namespace corvane::remote
