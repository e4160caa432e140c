#include "git_server_address.h"

namespace corvane::workspace {

QString GitServerAddress::hostOf(const QString& webOrigin)
{
    return authority(QUrl(webOrigin.trimmed()));
}

QString GitServerAddress::authority(const QUrl& url)
{
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return QString();
    const int port = url.port();
    if (port < 0)
        return host;
    // An IPv6 address keeps its brackets in front of a port.
    const QString shown = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shown + QLatin1Char(':') + QString::number(port);
}

} // namespace corvane::workspace
