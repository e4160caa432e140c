/*
 * Turns web origins and remote addresses into comparable hosts and ports. An origin is reduced to
 * its host and any port it names, then rebuilt as an https URL, and a remote is matched against
 * that URL. Text without a usable host gives an empty string, which the matching treats as no
 * server.
 */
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

QString GitServerAddress::serverUrl(const QString& webOrigin)
{
    const QString host = hostOf(webOrigin);
    if (host.isEmpty())
        return QString();
    return scheme + QStringLiteral("://") + host;
}

QString GitServerAddress::remoteHost(const QString& remoteUrl)
{
    const QString url = remoteUrl.trimmed();
    if (url.contains(QStringLiteral("://")))
        return QUrl(url).host().toLower();
    // Git's scp-like form: a colon before the first slash.
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    const qsizetype slash = url.indexOf(QLatin1Char('/'));
    // In "git@host:g/r.git" the colon at 8 comes before the slash at 10, which leaves "git@host"
    // and then "host". In "./a:b" the slash comes first, so it is a local path.
    if (colon <= 0 || (slash >= 0 && slash < colon))
        return QString();
    const QString host = url.left(colon);
    return host.mid(host.lastIndexOf(QLatin1Char('@')) + 1).toLower();
}

bool GitServerAddress::namesServer(const QString& remoteUrl, const QString& webOrigin)
{
    const QUrl server(serverUrl(webOrigin));
    if (server.host().isEmpty() || remoteHost(remoteUrl) != server.host().toLower())
        return false;
    const QString trimmed = remoteUrl.trimmed();
    if (!trimmed.contains(QStringLiteral("://")))
        return true;
    const QUrl remote(trimmed);
    const QString remoteScheme = remote.scheme().toLower();
    if (remoteScheme != QLatin1String("https") && remoteScheme != QLatin1String("http"))
        return true;
    return remote.port(remoteScheme == QLatin1String("https") ? 443 : 80) == server.port(443);
}

} // namespace corvane::workspace
