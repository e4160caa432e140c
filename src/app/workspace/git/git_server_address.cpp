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

QString GitServerAddress::credentialScope(const QString& webOrigin)
{
    const QUrl url(webOrigin.trimmed());
    const QString host = authority(url);
    if (host.isEmpty() || url.scheme().isEmpty())
        return QString();
    return url.scheme().toLower() + QStringLiteral("://") + host;
}

QString GitServerAddress::remoteHost(const QString& remoteUrl)
{
    const QString url = remoteUrl.trimmed();
    if (url.contains(QStringLiteral("://")))
        return QUrl(url).host().toLower();
    // Git's scp-like form: a colon before the first slash.
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    const qsizetype slash = url.indexOf(QLatin1Char('/'));
    if (colon <= 0 || (slash >= 0 && slash < colon))
        return QString();
    const QString host = url.left(colon);
    return host.mid(host.lastIndexOf(QLatin1Char('@')) + 1).toLower();
}

bool GitServerAddress::namesServer(const QString& remoteUrl, const QString& webOrigin)
{
    const QString server = QUrl(webOrigin.trimmed()).host().toLower();
    return !server.isEmpty() && remoteHost(remoteUrl) == server;
}

} // namespace corvane::workspace
