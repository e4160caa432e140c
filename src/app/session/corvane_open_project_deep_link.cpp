/*
 * Parses a text into an open-project link or none. Scheme and target are compared first, then
 * queryMember() picks the two values out of the query. Values are trimmed after decoding, so one
 * made of encoded blanks counts as blank.
 */
#include "corvane_open_project_deep_link.h"

#include <QUrl>

namespace corvane::session {

namespace {

// A query member as a web form decodes it ("+" is a blank); the last of
// several members of one name counts.
std::optional<QString> queryMember(const QUrl& url, const QString& name)
{
    std::optional<QString> found;
    // Split while still encoded, or a "%26" inside a value would act as a separator:
    // "projectId=a%26b" gives "a&b".
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray& member : query.split('&')) {
        const qsizetype equals = member.indexOf('=');
        const QByteArray rawKey = equals < 0 ? member : member.left(equals);
        const QByteArray rawValue = equals < 0 ? QByteArray() : member.mid(equals + 1);
        // "+" is replaced before the percent decoding; the other way round, a "+" sent as "%2B"
        // would become a blank.
        if (QUrl::fromPercentEncoding(QByteArray(rawKey).replace('+', ' ')) == name)
            found = QUrl::fromPercentEncoding(QByteArray(rawValue).replace('+', ' '));
    }
    return found;
}

} // namespace

std::optional<CorvaneOpenProjectDeepLink> parseCorvaneOpenProjectDeepLink(const QString& uri)
{
    const QUrl url(uri.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("corvane"))
        return std::nullopt;
    const QString host = url.host().trimmed().toLower();
    const QString path = url.path().trimmed().toLower();
    if (host != QLatin1String("open-project") && path != QLatin1String("/open-project")
        && path != QLatin1String("open-project"))
        return std::nullopt;
    const QString projectId = queryMember(url, QStringLiteral("projectId")).value_or(QString()).trimmed();
    if (projectId.isEmpty())
        return std::nullopt;
    CorvaneOpenProjectDeepLink link { projectId, std::nullopt };
    const QString slug = queryMember(url, QStringLiteral("organizationSlug")).value_or(QString()).trimmed();
    if (!slug.isEmpty())
        link.organizationSlug = slug;
    return link;
}

} // namespace corvane::session
