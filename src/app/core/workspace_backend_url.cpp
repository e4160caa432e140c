/*
 * Chooses the API base URL. The compiled URL is the answer outside workspace mode and the fallback
 * inside it; the context's URL replaces it only when it is not blank, its host is not retired and
 * its transport passes the check. Whichever wins is trimmed and has "localhost" rewritten to the
 * IPv4 loopback address.
 */
#include "workspace_backend_url.h"

#include "build_settings.h"
#include "qb_logger.h"

#include <QUrl>

namespace corvane::core {

namespace {

// The host must arrive in lower case, as the comparisons are exact. HTTPS takes any host but an
// empty one.
bool isTrustedTransport(const QUrl& url, const QString& host)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !host.isEmpty();
    if (scheme != QLatin1String("http"))
        return false;
    // QUrl::host() gives an IPv6 address without its brackets, hence the bare form here.
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

} // namespace

QString WorkspaceBackendUrl::normalizeBackendBaseUrl()
{
    return normalizeBackendBaseUrl(BuildSettings::current().apiBaseUrl());
}

QString WorkspaceBackendUrl::normalizeBackendBaseUrl(const QString& url)
{
    const QString trimmed = url.trimmed();
    QUrl parsed(trimmed, QUrl::StrictMode);
    // Only the host is swapped; port, path and query stay. Text that strict parsing rejects, or
    // that has no scheme, is returned merely trimmed.
    if (parsed.isValid() && !parsed.scheme().isEmpty() && parsed.host().toLower() == QLatin1String("localhost")) {
        parsed.setHost(QStringLiteral("127.0.0.1"));
        return parsed.toString();
    }
    return trimmed;
}

QString WorkspaceBackendUrl::resolve(
    const QString& compiledUrl, const std::optional<QString>& contextUrl, bool workspaceMode)
{
    const QString compiled = normalizeBackendBaseUrl(compiledUrl);
    if (!workspaceMode)
        return compiled;
    const QString context = contextUrl.value_or(QString()).trimmed();
    if (context.isEmpty())
        return compiled;
    const QUrl url(context, QUrl::TolerantMode);
    const QString host = url.host().trimmed().toLower();
    // The lookup uses the lower-cased host, so entries match only if they are lower case too.
    if (BuildSettings::current().retiredApiHosts().contains(host))
        return compiled;
    // The bearer token goes wherever this URL points: only over TLS, or in
    // the clear to this machine itself.
    if (!isTrustedTransport(url, host)) {
        QbLogger::info(QStringLiteral("[WorkspaceBackendUrl] Workspace backend URL ignored: it is neither HTTPS nor "
                                      "on this machine"));
        return compiled;
    }
    return normalizeBackendBaseUrl(context);
}

} // namespace corvane::core
