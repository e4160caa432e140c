#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace corvane::remote {

// A message of the gateway as the tunnel reads it. Its one part that may be
// large, the Base64 text of an "http" message's "body" or of a "ws_frame"
// message's "payload" (an upload, a large WebSocket message), is cut out of
// the message's text before the rest is read as JSON, and kept as the bytes
// it came in: Qt's JSON holds a text at about 1.6 times its size, and the
// text read from it takes twice its size again (UTF-16). So a message is
// held about once while it is read, its body's bytes once more while they
// are decoded. A member written in an unusual way (its name escaped, or
// twice in the message) is read with the rest.
class TunnelInboundMessage final {
public:
    // Raises core::JsonSyntaxError for text that is not JSON; a JSON value
    // other than an object reads as a message that is not one.
    static TunnelInboundMessage read(QByteArray text);

    bool isObject() const { return m_isObject; }
    // The message; a member that was cut out holds an empty text here.
    const QJsonObject& json() const { return m_json; }
    // The text of a member as bytes, taken out of the message (a second
    // call gives nothing): as sent, with characters beyond Latin-1 as "?"
    // (no Base64 alphabet holds either); empty when the member is absent.
    // Raises core::JsonFormatError for a member of another kind.
    QByteArray takeText(const QString& key);

private:
    QJsonObject m_json;
    bool m_isObject = false;
    QString m_cutKey;
    QByteArray m_cutText;
};

} // namespace corvane::remote
