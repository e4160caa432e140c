#pragma once

#include "fakes/http/fake_http_peer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>

class QTcpSocket;

namespace corvane::testing {

// A remote-development gateway that reads the tunnel slowly: it takes the
// tunnel's WebSocket itself (handshake and frames on the raw socket) and
// reads at most bytesPerTick every tick, nothing while stopped; the rest
// waits in the system's buffers, as behind a slow link. Messages (JSON text)
// go to onMessage in order; the small ones are kept for waitForMessage().
// Since it speaks the protocol on the raw socket, it can also send what a
// WebSocket server library would not (broken frames, broken close frames, a
// handshake answer with an extension), and it records the close frame the
// app sends, which it answers as a server does (its own close, then the end
// of the connection).
class ThrottledGateway final : public QObject {
    Q_OBJECT
public:
    ThrottledGateway();
    ~ThrottledGateway() override;
    Q_DISABLE_COPY_MOVE(ThrottledGateway)

    QString baseUrl() const;
    void setRate(qint64 bytesPerTick, std::chrono::milliseconds tick);
    // Reading on or off (on by default).
    void setReading(bool reading);

    // Further header lines of the handshake's answer ("Name: value\r\n" each).
    void setUpgradeHeaders(const QByteArray& lines) { m_upgradeHeaders = lines; }

    bool waitForConnection(int timeoutMs = 5000);
    void send(const QJsonObject& message);
    // Bytes as they are, frames of the gateway's own making.
    void sendRaw(const QByteArray& bytes);
    // One text message of that many bytes, written as the socket takes it
    // (the gateway never holds it), after those given before: the text's
    // pieces come from the function (offset, length).
    void sendLargeText(qint64 bytes, std::function<QByteArray(qint64 offset, qint64 length)> piece);
    // The bytes of such messages written so far.
    qint64 largeTextWritten() const { return m_largeWritten; }
    // The payload of the app's close frame on the current connection; none
    // while none came.
    std::optional<QByteArray> closeReceived() const { return m_closeReceived; }
    // The connection ended (the app closed or cut it).
    bool isDisconnected() const { return !m_socket || m_socket->state() != QAbstractSocket::ConnectedState; }
    // The first kept message of that type (and id) not yet taken.
    QJsonObject waitForMessage(const QString& type, const QString& id = {}, int timeoutMs = 5000);
    qint64 bytesRead() const { return m_bytesRead; }
    // Bytes the gateway has sent that the app has not yet taken from the
    // system (what waits in the gateway's own socket).
    qint64 bytesToWrite() const { return m_socket ? m_socket->bytesToWrite() : 0; }

    // Every message, as it is read. ws_frame messages and those larger than
    // this are not kept (a test that streams through the tunnel takes them
    // here).
    static constexpr qsizetype kLargestKeptBytes = 64 * 1024;
    std::function<void(const QJsonObject&)> onMessage;
    // When set, the text of every message goes here instead, frame by frame
    // as it is read (end: the message's last piece), and nothing is put
    // together, parsed or kept: a test of large messages checks them piece
    // by piece, without holding them.
    std::function<void(QByteArrayView piece, bool end)> onMessageText;

private:
    void upgrade(const net::HttpRequest& request, QTcpSocket* socket);
    void readSome();
    void writeLargeText();

    FakeHttpPeer m_peer;
    QPointer<QTcpSocket> m_socket;
    QTimer m_tick;
    qint64 m_bytesPerTick = 256 * 1024;
    bool m_reading = true;
    QByteArray m_input;
    QByteArray m_message;
    qint64 m_bytesRead = 0;
    QList<QJsonObject> m_kept;
    QByteArray m_upgradeHeaders;
    std::optional<QByteArray> m_closeReceived;
    // The large text messages to write, the one being written first.
    struct LargeText {
        qint64 bytes = 0;
        qint64 at = 0; // -1: its head is still to write
        std::function<QByteArray(qint64, qint64)> piece;
    };
    std::deque<LargeText> m_largeTexts;
    qint64 m_largeWritten = 0;
};

} // namespace corvane::testing
