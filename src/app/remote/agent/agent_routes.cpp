/*
 * Works out from a request's target and Referer which project or code-server instance it concerns,
 * without keeping any state. rawPath() and rawQuery() cut the target into undecoded bytes, and the
 * other rules compare those bytes as they stand. codeServerRouteForRequest() joins the rules for
 * instances, from the most explicit sign to the weakest, and considers running instances only.
 */
#include "agent_routes.h"

#include "remote/overview_language.h"

#include <QRegularExpression>
#include <QUrl>

namespace corvane::remote {

namespace {

// The closing "/" keeps "/projects/..." from matching and makes the rest of the path start at the
// slug.
const QByteArray kProjectPrefix = QByteArrayLiteral("/project/");

// A path segment as received names the instance's slug as it stands.
bool segmentNamesSlug(const QByteArray& segment, const QString& slug)
{
    // An empty slug must not match: the path "/project/" yields an empty segment, which would
    // otherwise pick an instance without a slug.
    return !slug.isEmpty() && segment == slug.toUtf8();
}

} // namespace

QByteArray AgentRoutes::rawPath(const net::HttpRequest& request)
{
    QByteArray path = request.target;
    const qsizetype end = path.indexOf('?');
    if (end >= 0)
        path.truncate(end);
    // This second cut is needed when "#" comes before "?": "/a#b?c" is first cut to "/a#b", then
    // to "/a".
    const qsizetype fragment = path.indexOf('#');
    if (fragment >= 0)
        path.truncate(fragment);
    return path;
}

std::optional<QByteArray> AgentRoutes::rawQuery(const net::HttpRequest& request)
{
    // "/a?" gives an empty query, not none, so a redirect built from it keeps its "?".
    const qsizetype start = request.target.indexOf('?');
    if (start < 0)
        return std::nullopt;
    QByteArray query = request.target.mid(start + 1);
    const qsizetype fragment = query.indexOf('#');
    if (fragment >= 0)
        query.truncate(fragment);
    return query;
}

bool AgentRoutes::isLegacyLanguageOverviewPath(const QByteArray& path)
{
    // The pattern only finds two lower-case letters; the language list decides whether they count.
    static const QRegularExpression pattern(QStringLiteral("^/([a-z]{2})/?$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(path));
    return match.hasMatch() && overviewLanguages().contains(match.captured(1));
}

bool AgentRoutes::isOverviewRequest(const QByteArray& path)
{
    return path.isEmpty() || path == "/";
}

std::optional<QByteArray> AgentRoutes::projectPathTrailingSlashRedirect(const net::HttpRequest& request)
{
    const QByteArray path = rawPath(request);
    if (!path.startsWith(kProjectPrefix))
        return std::nullopt;
    const QByteArray slug = path.mid(kProjectPrefix.size());
    // A path that already has a "/" after the slug gives none, so the redirect cannot lead to
    // itself.
    if (slug.isEmpty() || slug.contains('/'))
        return std::nullopt;
    // "/project/a?x=1" becomes "/project/a/?x=1". Without the slash a browser would resolve
    // relative links against "/project/" and lose the slug.
    QByteArray location = kProjectPrefix + slug + '/';
    if (const std::optional<QByteArray> query = rawQuery(request))
        location += '?' + *query;
    return location;
}

std::optional<QByteArray> AgentRoutes::projectActionSlug(const QByteArray& path, const QByteArray& verb)
{
    QByteArray rest;
    // sizeof counts the literal's closing zero byte, hence the -1.
    if (path.startsWith("/api/agent/projects/"))
        rest = path.mid(int(sizeof("/api/agent/projects/")) - 1);
    else if (path.startsWith("/projects/"))
        rest = path.mid(int(sizeof("/projects/")) - 1);
    else
        return std::nullopt;
    // The "/" belongs to the tail so that the verb "start" does not match "restart". In
    // "/projects/a/start" the rest is "a/start" and the slug "a"; "a/b/start" leaves "a/b", which
    // is refused below.
    const QByteArray tail = '/' + verb;
    if (!rest.endsWith(tail))
        return std::nullopt;
    const QByteArray slug = rest.left(rest.size() - tail.size());
    if (slug.isEmpty() || slug.contains('/'))
        return std::nullopt;
    return slug;
}

std::optional<AgentRoutes::CodeServerRoute> AgentRoutes::codeServerRouteForRequest(
    const QList<CodeServerInstance>& instances, const net::HttpRequest& request)
{
    const QByteArray path = rawPath(request);
    // The order matters: a slug in the path beats the other two signs, and only this route has a
    // prefix to strip. The Referer comes last, for requests from a project's page whose own path
    // leads to no instance.
    if (std::optional<CodeServerInstance> instance = instanceForProjectPath(instances, path))
        return CodeServerRoute { std::move(*instance), true };
    if (std::optional<CodeServerInstance> instance = instanceForStablePath(instances, path))
        return CodeServerRoute { std::move(*instance), false };
    if (const std::optional<QString> slug = projectSlugFromReferer(request.header("referer"))) {
        for (const CodeServerInstance& instance : instances) {
            if (instance.isRunning() && segmentNamesSlug(slug->toUtf8(), instance.projectSlug))
                return CodeServerRoute { instance, false };
        }
    }
    return std::nullopt;
}

std::optional<CodeServerInstance> AgentRoutes::instanceForProjectPath(
    const QList<CodeServerInstance>& instances, const QByteArray& path)
{
    if (!path.startsWith(kProjectPrefix))
        return std::nullopt;
    const QByteArray rest = path.mid(kProjectPrefix.size());
    const qsizetype end = rest.indexOf('/');
    const QByteArray segment = end >= 0 ? rest.left(end) : rest;
    for (const CodeServerInstance& instance : instances) {
        if (instance.isRunning() && segmentNamesSlug(segment, instance.projectSlug))
            return instance;
    }
    return std::nullopt;
}

std::optional<CodeServerInstance> AgentRoutes::instanceForStablePath(
    const QList<CodeServerInstance>& instances, const QByteArray& path)
{
    if (!path.startsWith("/stable-"))
        return std::nullopt;
    std::optional<CodeServerInstance> only;
    for (const CodeServerInstance& instance : instances) {
        if (!instance.isRunning())
            continue;
        // With a second running instance the path no longer tells which one is meant, so none is
        // chosen.
        if (only)
            return std::nullopt;
        only = instance;
    }
    return only;
}

std::optional<QString> AgentRoutes::projectSlugFromReferer(const QByteArray& referer)
{
    const QString text = QString::fromUtf8(referer).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("/project/([^/]+)"));
    // Fully encoded, the path keeps "%2F" as it is, so an encoded slash cannot split the segment.
    // The pattern is not anchored: "/x/project/a/y" gives "a".
    const QRegularExpressionMatch match = pattern.match(url.path(QUrl::FullyEncoded));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

} // namespace corvane::remote
