#pragma once

#include "net/http_request.h"
#include "net/http_response.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::remote {

class RemoteDevelopmentConfigService;

// Who may talk to the agent's server. Its routes take no credential, so the
// server answers only requests meant for this machine: the Host must name
// the loopback address, this machine as the configuration hands it out, the
// cloud host, or be an IP address literal (a DNS rebinding attack needs a
// name); anything else gets 421 and nothing else happens. A POST that
// carries an Origin from another site gets 403 (the overview page's own
// buttons send a matching one).
class AgentRequestGuard final {
public:
    // The host names allowed besides IP literals (compared ignoring case).
    explicit AgentRequestGuard(QStringList allowedNames);
    // 127.0.0.1, localhost, [::1], the configuration's client host, public
    // host name and the hosts of its overview URLs.
    static AgentRequestGuard fromConfig(const RemoteDevelopmentConfigService& config);

    // A Host header value: an allowed name or an IP literal, with or without
    // a port.
    bool isAllowedHost(const QByteArray& hostHeader) const;
    // An Origin header value: its host is an allowed name or the host of the
    // request's own Host header.
    bool isAllowedOrigin(const QByteArray& origin, const QByteArray& hostHeader) const;

    // The answer that refuses the request, or none when it may go on.
    std::optional<net::HttpResponse> refusal(const net::HttpRequest& request) const;

    // The host of a Host header value, lower-cased and without brackets and
    // port; none when the value is malformed.
    static std::optional<QString> hostOfHeader(const QByteArray& hostHeader);

private:
    bool isAllowedName(const QString& host) const;
    static bool isIpLiteral(const QString& host);

    QStringList m_allowedNames;
};

} // namespace corvane::remote
