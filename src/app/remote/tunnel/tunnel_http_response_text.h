#pragma once

#include "core/ordered_json_object.h"
#include "net/byte_queue.h"
#include "net/web_socket_client.h"

#include <QByteArray>
#include <QString>

namespace corvane::remote {

// The "http_response" message of one replayed answer, one message as the
// gateway expects it, made while it is sent: the answer's body stays in the
// pieces it was read in, and each is turned into Base64 as the tunnel takes
// it (and then let go). Neither the message's text nor the body's Base64 is
// ever held whole, and the body is held once.
class TunnelHttpResponseText final : public net::WebSocketClient::MessageSource {
public:
    TunnelHttpResponseText(const QString& id, int status, const core::OrderedJsonObject& headers, net::ByteQueue body);
    Q_DISABLE_COPY_MOVE(TunnelHttpResponseText)

    qint64 bytesLeft() const override;
    QByteArray next(qsizetype maxBytes) override;

private:
    QByteArray m_head; // the text before the body's Base64 (all of it for an empty body)
    net::ByteQueue m_body;
    QByteArray m_carry; // up to two bytes of the body that wait for a third
    QByteArray m_tail; // the text after the body's Base64
};

} // namespace corvane::remote
