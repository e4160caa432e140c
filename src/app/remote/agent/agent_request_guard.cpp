#include "agent_request_guard.h"

#include "remote/config/remote_development_config_service.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace corvane::remote {

namespace {

bool isPort(QStringView text)
{
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > 0x7f)
            return false;
    }
    return true;
}

// The host of a URL text, or none.
std::optional<QString> hostOfUrl(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host().toLower();
}

} // namespace

AgentRequestGuard::AgentRequestGuard(QStringList allowedNames)
{
    for (const QString& name : allowedNames) {
        QString host = name.trimmed().toLower();
        if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
            host = host.mid(1, host.size() - 2);
        if (!host.isEmpty() && !m_allowedNames.contains(host))
            m_allowedNames.append(host);
    }
}

AgentRequestGuard AgentRequestGuard::fromConfig(const RemoteDevelopmentConfigService& config)
{
    QStringList names { QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), QStringLiteral("[::1]") };
    names.append(config.clientHost());
    if (const std::optional<QString>& host = config.cloudPublicHostname())
        names.append(*host);
    if (const std::optional<QString>& url = config.cloudOverviewUrl()) {
        if (const std::optional<QString> host = hostOfUrl(*url))
            names.append(*host);
    }
    try {
        if (const std::optional<QString> host = hostOfUrl(config.overviewUrl()))
            names.append(*host);
    } catch (const std::exception&) {
        // A cloud host whose port setting is broken: its overview URL cannot
        // be made, so no browser was sent there.
    }
    return AgentRequestGuard(names);
}

std::optional<QString> AgentRequestGuard::hostOfHeader(const QByteArray& hostHeader)
{
    const QString value = QString::fromLatin1(hostHeader.trimmed()).toLower();
    if (value.isEmpty())
        return std::nullopt;
    if (value.startsWith(QLatin1Char('['))) {
        const qsizetype end = value.indexOf(QLatin1Char(']'));
        if (end < 0)
            return std::nullopt;
        const QStringView rest = QStringView(value).mid(end + 1);
        if (!rest.isEmpty() && !(rest.startsWith(QLatin1Char(':')) && isPort(rest.mid(1))))
            return std::nullopt;
        const QString host = value.mid(1, end - 1);
        if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
        return host;
    }
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    if (colon >= 0 && (value.indexOf(QLatin1Char(':'), colon + 1) >= 0 || !isPort(QStringView(value).mid(colon + 1))))
        return std::nullopt;
    const QString host = colon >= 0 ? value.left(colon) : value;
    if (host.isEmpty())
        return std::nullopt;
    return host;
}

bool AgentRequestGuard::isAllowedHost(const QByteArray& hostHeader) const
{
    const std::optional<QString> host = hostOfHeader(hostHeader);
    return host && (isAllowedName(*host) || isIpLiteral(*host));
}

bool AgentRequestGuard::isAllowedOrigin(const QByteArray& origin, const QByteArray& hostHeader) const
{
    const std::optional<QString> host = hostOfUrl(QString::fromLatin1(origin));
    if (!host)
        return false;
    if (isAllowedName(*host))
        return true;
    const std::optional<QString> ownHost = hostOfHeader(hostHeader);
    return ownHost && *ownHost == *host;
}

std::optional<net::HttpResponse> AgentRequestGuard::refusal(const net::HttpRequest& request) const
{
    const QByteArray host = request.header("host");
    if (!isAllowedHost(host))
        return net::HttpResponse::text(421, QStringLiteral("Misdirected request."));
    if (request.method == "POST") {
        for (const auto& [name, value] : request.headers) {
            if (name.compare("origin", Qt::CaseInsensitive) == 0 && !isAllowedOrigin(value, host))
                return net::HttpResponse::text(403, QStringLiteral("Forbidden origin."));
        }
    }
    return std::nullopt;
}

bool AgentRequestGuard::isAllowedName(const QString& host) const
{
    return m_allowedNames.contains(host);
}

bool AgentRequestGuard::isIpLiteral(const QString& host)
{
    // Dotted IPv4 only: a browser reads other number forms as addresses
    // before it sends them, so they never arrive as names.
    static const QRegularExpression ipv4(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    if (ipv4.match(host).hasMatch())
        return QHostAddress(host).protocol() == QAbstractSocket::IPv4Protocol;
    return host.contains(QLatin1Char(':')) && QHostAddress(host).protocol() == QAbstractSocket::IPv6Protocol;
}

} // namespace corvane::remote
