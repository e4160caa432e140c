#include "workspace_backend_url.h"

#include "build_settings.h"

#include <QUrl>

namespace corvane::core {

QString WorkspaceBackendUrl::normalizeBackendBaseUrl()
{
    return normalizeBackendBaseUrl(BuildSettings::current().apiBaseUrl());
}

QString WorkspaceBackendUrl::normalizeBackendBaseUrl(const QString& url)
{
    const QString trimmed = url.trimmed();
    QUrl parsed(trimmed, QUrl::StrictMode);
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
    const QString host = QUrl(context, QUrl::TolerantMode).host().trimmed().toLower();
    if (BuildSettings::current().retiredApiHosts().contains(host))
        return compiled;
    return normalizeBackendBaseUrl(context);
}

} // namespace corvane::core
