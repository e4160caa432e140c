#pragma once

#include "core/ordered_json_object.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace corvane::remote {

// The JSON messages of the gateway tunnel and the rules that go with them.
// Messages the app sends keep their keys in the order the gateway knows.
class TunnelMessages final {
public:
    using HeaderList = QList<QPair<QString, QString>>;

    // Logged for a message that cannot be handled; the tunnel stays up.
    static inline const QString handlingFailedLog = QStringLiteral("[RemoteDevTunnel] message handling failed");

    // "http_response" without a body ("body": null); a replayed answer's
    // body goes into its text as it is sent (TunnelHttpResponseText).
    static core::OrderedJsonObject httpResponse(const QString& id, int status, const core::OrderedJsonObject& headers);
    static core::OrderedJsonObject webSocketOpen(const QString& id);
    static core::OrderedJsonObject webSocketFrame(const QString& id, bool text, const QByteArray& payload);
    static core::OrderedJsonObject webSocketClose(
        const QString& id, const std::optional<QString>& reason = std::nullopt);
    static core::OrderedJsonObject pong();

    // The "headers" of a message: an object's names and the text forms of
    // its values; anything else gives no headers.
    static HeaderList decodeHeaders(const QJsonValue& value);
    // The headers of "http" and "ws_connect" without hop-by-hop, framing,
    // forwarding and WebSocket handshake headers: the local request makes
    // its own.
    static HeaderList filterRequestHeaders(const HeaderList& headers);
    // Whether a header of the local answer goes back to the gateway.
    static bool shouldForwardResponseHeader(QByteArrayView name);

    // False for the methods that carry no body ("GET", "HEAD", "OPTIONS",
    // "TRACE").
    static bool requestMayHaveBody(const QString& method);
    // Base64 text (its bytes) decoded; core::JsonFormatError when it is not
    // Base64. The bytes take the text's own room (its capacity stays), so
    // that a large payload is never held twice.
    static QByteArray decodeBase64(QByteArray text);

    // The path of a message as the target of a local request: "/" when
    // empty; bytes outside visible ASCII percent-encoded. None when the path
    // does not begin with "/" (such as "@host/x", which would name another
    // host).
    static std::optional<QByteArray> localTarget(const QString& path);
};

} // namespace corvane::remote
