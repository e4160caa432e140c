#pragma once

#include "fakes/http/fake_http_peer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QTcpSocket;

namespace corvane::testing {

// A remote-development gateway that reads the tunnel slowly: it takes the
// tunnel's WebSocket itself (handshake and frames on the raw socket) and
// reads at most bytesPerTick every tick, nothing while stopped; the rest
// waits in the system's buffers, as behind a slow link. Messages (JSON text)
// go to onMessage in order; the small ones are kept for waitForMessage().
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

    bool waitForConnection(int timeoutMs = 5000);
    void send(const QJsonObject& message);
    // The first kept message of that type (and id) not yet taken.
    QJsonObject waitForMessage(const QString& type, const QString& id = {}, int timeoutMs = 5000);
    qint64 bytesRead() const { return m_bytesRead; }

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

    FakeHttpPeer m_peer;
    QPointer<QTcpSocket> m_socket;
    QTimer m_tick;
    qint64 m_bytesPerTick = 256 * 1024;
    bool m_reading = true;
    QByteArray m_input;
    QByteArray m_message;
    qint64 m_bytesRead = 0;
    QList<QJsonObject> m_kept;
};

} // namespace corvane::testing
