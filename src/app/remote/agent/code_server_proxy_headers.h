#pragma once

#include "net/http_request.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane::remote {

// The headers the reverse proxy passes between a browser and code-server:
// which go on, which it replaces, and the forwarded headers that tell
// code-server the public prefix, host and scheme.
class CodeServerProxyHeaders final {
public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    // Hop-by-hop names (any case): they never pass the proxy.
    static bool isHopByHop(QByteArrayView name);

    // The first part of "x-forwarded-host" when it is not blank, else the
    // "host" header when not blank, trimmed.
    static std::optional<QString> publicHost(const net::HttpRequest& request);
    // The first part of "x-forwarded-proto" (lower case) when it is not
    // blank, else the scheme of a target in absolute form, else "http".
    static QString forwardedProto(const net::HttpRequest& request, const QString& targetScheme);

    // For an HTTP request to code-server: "accept-encoding: identity", the
    // browser's headers but "host" and the hop-by-hop ones, then code-server's
    // own host and origin (no "x-forwarded-host" or "forwarded" of the
    // browser's), then the forwarded scheme, host and prefix.
    static HeaderList upstreamRequestHeaders(const net::HttpRequest& request, int port, const QString& proto,
        const std::optional<QString>& publicHost, const QString& publicPrefix);
    // For a WebSocket to code-server (its host and origin come from the
    // WebSocket client): the forwarded scheme and prefix, then the browser's
    // headers but the hop-by-hop, forwarded, origin and "sec-websocket-" ones,
    // several values of one name joined.
    static HeaderList upstreamWebSocketHeaders(
        const net::HttpRequest& request, const QString& proto, const QString& publicPrefix);
    // The subprotocols the browser asks for, in its order.
    static QStringList requestedSubprotocols(const net::HttpRequest& request);

    // code-server's answer headers for the browser: the hop-by-hop ones left
    // out, a "location" passed through the rewrite.
    static HeaderList browserResponseHeaders(
        const HeaderList& upstream, const std::function<QString(const QString&)>& rewriteLocation);
};

} // namespace corvane::remote
