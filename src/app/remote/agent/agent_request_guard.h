#pragma once

#include "net/http_request.h"
#include "net/http_response.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::remote {

class RemoteDevelopmentConfigService;

// Who may talk to the agent's server. Its routes take no credential, so the
// server answers only requests meant for this machine: the Host must name
// the loopback address, this machine as the configuration hands it out, the
// cloud host, or be an IP address literal (a DNS rebinding attack needs a
// name); anything else gets 421 and nothing else happens. A POST or a
// WebSocket upgrade that carries an Origin other than a trusted one gets 403:
// an origin is compared whole (scheme, host and port), so a page on another
// port of this machine is foreign too. A request without Origin (not from a
// browser's page) passes.
class AgentRequestGuard final {
public:
    // Scheme, host (lower case, without brackets) and port of a web origin.
    struct WebOrigin {
        QString scheme;
        QString host;
        int port = 0;
        bool operator==(const WebOrigin&) const = default;
    };

    // The host names allowed besides IP literals (compared ignoring case),
    // and the URLs whose origins are trusted besides the agent's own.
    explicit AgentRequestGuard(QStringList allowedNames, const QStringList& trustedUrls = {});
    // 127.0.0.1, localhost, [::1], the configuration's client host, public
    // host name and the hosts of its overview URLs; trusted origins: those
    // of the overview URL, the cloud overview URL and the cloud public URL.
    static AgentRequestGuard fromConfig(const RemoteDevelopmentConfigService& config);

    // A Host header value: an allowed name or an IP literal, with or without
    // a port.
    bool isAllowedHost(const QByteArray& hostHeader) const;
    // The one Origin rule of the agent (its routes and the proxy's
    // WebSockets): the origin equals the agent's own address as the Host
    // header names it (http), or one of the trusted origins.
    bool isTrustedOrigin(const QByteArray& origin, const QByteArray& hostHeader) const;

    // The answer that refuses the request, or none when it may go on.
    std::optional<net::HttpResponse> refusal(const net::HttpRequest& request) const;

    // The host of a Host header value, lower-cased and without brackets and
    // port; none when the value is malformed.
    static std::optional<QString> hostOfHeader(const QByteArray& hostHeader);
    // The origin of an http or https URL (default ports filled in); none for
    // anything else.
    static std::optional<WebOrigin> originOfUrl(const QString& url);

private:
    bool isAllowedName(const QString& host) const;
    static bool isIpLiteral(const QString& host);
    static std::optional<WebOrigin> ownOrigin(const QByteArray& hostHeader);

    QStringList m_allowedNames;
    QList<WebOrigin> m_trustedOrigins;
};

} // namespace corvane::remote
