/*
 * Decides by the Host and Origin headers whether a request may go on. fromConfig() collects host
 * names and URLs, and the constructor turns them into two lists in one fixed form: lower-case
 * hosts without brackets, and whole origins. refusal() tests the Host of every request first, then
 * the Origin headers of a POST or an upgrade. Both tests read the Host through hostOfHeader(), so
 * a value it finds malformed matches nothing. The lists do not change after construction.
 */
#include "agent_request_guard.h"

#include "remote/config/remote_development_config_service.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace corvane::remote {

namespace {

// Checks the form only: one to five ASCII digits, so the empty port of "localhost:" fails.
bool isPort(QStringView text)
{
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (const QChar c : text) {
        // QChar::isDigit() also accepts decimal digits of other scripts; the second test keeps
        // ASCII alone.
        if (!c.isDigit() || c.unicode() > 0x7f)
            return false;
    }
    return true;
}

// The host of a URL text, or none.
std::optional<QString> hostOfUrl(const QString& text)
{
    // A text without "//", such as "localhost:8080", parses as a scheme and a path, has no host
    // and gives none.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host().toLower();
}

} // namespace

AgentRequestGuard::AgentRequestGuard(QStringList allowedNames, const QStringList& trustedUrls)
{
    for (const QString& url : trustedUrls) {
        if (const std::optional<WebOrigin> origin = originOfUrl(url); origin && !m_trustedOrigins.contains(*origin))
            m_trustedOrigins.append(*origin);
    }
    // "[::1]" is stored as "::1", the form hostOfHeader() returns; with its brackets kept it would
    // never match. Blank names are dropped, since an unset setting must not become an allowed
    // name.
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
    QStringList trusted;
    names.append(config.clientHost());
    if (const std::optional<QString>& host = config.cloudPublicHostname())
        names.append(*host);
    if (const std::optional<QString>& url = config.cloudOverviewUrl())
        trusted.append(*url);
    // If overviewUrl() throws, the public URL is not asked for either; the names and the URL
    // gathered before stay in use.
    try {
        trusted.append(config.overviewUrl());
        if (const std::optional<QString> url = config.cloudPublicUrl())
            trusted.append(*url);
    } catch (const std::exception&) {
        // A cloud host whose port setting is broken: its overview URL cannot
        // be made, so no browser was sent there.
    }
    // A browser sent to one of these URLs puts that URL's host in its Host header, so the host has
    // to be an allowed name too.
    for (const QString& url : std::as_const(trusted)) {
        if (const std::optional<QString> host = hostOfUrl(url))
            names.append(*host);
    }
    return AgentRequestGuard(names, trusted);
}

std::optional<QString> AgentRequestGuard::hostOfHeader(const QByteArray& hostHeader)
{
    const QString value = QString::fromLatin1(hostHeader.trimmed()).toLower();
    if (value.isEmpty())
        return std::nullopt;
    // For "[::1]:8080" the bracket closes at 4, the rest is ":8080" and the host is "::1".
    // Anything but a port after the bracket, or anything but IPv6 inside it, makes the value
    // malformed.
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
    // A second colon means an IPv6 address without brackets, where address and port cannot be told
    // apart. "localhost:8080" has its one colon at 9, which leaves "localhost".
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

bool AgentRequestGuard::isTrustedOrigin(const QByteArray& origin, const QByteArray& hostHeader) const
{
    // The origin "null", which browsers send for opaque origins, has no host and so is not
    // trusted.
    const std::optional<WebOrigin> given = originOfUrl(QString::fromLatin1(origin));
    if (!given)
        return false;
    if (const std::optional<WebOrigin> own = ownOrigin(hostHeader); own && *own == *given)
        return true;
    return m_trustedOrigins.contains(*given);
}

std::optional<AgentRequestGuard::WebOrigin> AgentRequestGuard::originOfUrl(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return WebOrigin { scheme, parsed.host().toLower(), parsed.port(scheme == QLatin1String("https") ? 443 : 80) };
}

// The agent serves plain HTTP: its own origin is http and the Host header's
// host and port (80 when it names none).
std::optional<AgentRequestGuard::WebOrigin> AgentRequestGuard::ownOrigin(const QByteArray& hostHeader)
{
    const std::optional<QString> host = hostOfHeader(hostHeader);
    if (!host)
        return std::nullopt;
    // hostOfHeader() has checked the form: "[v6]", "[v6]:port", "name",
    // "name:port".
    const QByteArray value = hostHeader.trimmed();
    // Finds the colon before the port: 5 in "[::1]:8080", 9 in "localhost:8080". Without a port
    // the result is 0 for a bracketed address and -1 for a name, hence the test for more than 0.
    const qsizetype portAt = value.startsWith('[') ? value.indexOf("]:") + 1 : value.indexOf(':');
    const int port = portAt > 0 ? value.mid(portAt + 1).toInt() : 80;
    return WebOrigin { QStringLiteral("http"), *host, port };
}

std::optional<net::HttpResponse> AgentRequestGuard::refusal(const net::HttpRequest& request) const
{
    const QByteArray host = request.header("host");
    if (!isAllowedHost(host))
        return net::HttpResponse::text(421, QStringLiteral("Misdirected request."));
    // What a browser's page can make happen: a POST, and a WebSocket.
    const bool upgrade = request.method == "GET" && !request.header("upgrade").isEmpty();
    if (request.method == "POST" || upgrade) {
        // Walks all headers instead of asking for one, so a repeated Origin is tested each time
        // and a single untrusted one refuses the request.
        for (const auto& [name, value] : request.headers) {
            if (name.compare("origin", Qt::CaseInsensitive) == 0 && !isTrustedOrigin(value, host))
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
