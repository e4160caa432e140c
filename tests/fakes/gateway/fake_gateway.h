#pragma once

#include "fakes/http/fake_http_peer.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWebSocketProtocol>
#include <QWebSocketServer>

class QTcpSocket;
class QWebSocket;

namespace corvane::testing {

// A fake remote-development gateway on 127.0.0.1: a FakeHttpPeer whose
// upgrade handler passes "/remote-development-tunnel" to a QWebSocketServer.
// It records every tunnel connect request (target and headers), keeps the
// latest tunnel connection, and lets a test send messages on it and read
// what the app sent.
//
//   FakeGateway gateway;
//   tunnel.start(gateway.baseUrl(), registration);
//   QVERIFY(gateway.waitForConnection());
//   gateway.send(QJsonObject { { "type", "ping" } });
//   const QJsonObject pong = gateway.waitForMessage("pong");
class FakeGateway final : public QObject {
    Q_OBJECT
public:
    explicit FakeGateway(QObject* parent = nullptr);
    ~FakeGateway() override;
    Q_DISABLE_COPY_MOVE(FakeGateway)

    // "http://127.0.0.1:<port>", the backend base URL the tunnel is given.
    QString baseUrl() const;
    FakeHttpPeer& peer() { return m_peer; }

    // While set, tunnel connects are answered 503 and counted in upgrades().
    void setRefusing(bool refusing) { m_refusing = refusing; }
    // While set, tunnel connects wait unanswered (the tunnel stays
    // connecting) until releaseHeld().
    void setHolding(bool holding) { m_holding = holding; }
    void releaseHeld();
    int heldCount() const { return static_cast<int>(m_held.size()); }
    // Also serves the tunnel on another server (the backend's, as the hosted
    // service does).
    void attach(FakeHttpPeer& server);

    // Every tunnel connect request, accepted or refused.
    const QList<net::HttpRequest>& upgrades() const { return m_upgrades; }
    // Tunnel connections that opened.
    int connectionCount() const { return m_connectionCount; }
    // The latest tunnel connection while it is open.
    QWebSocket* connection() const;
    // Waits for the next connection to open (beyond connectionCount()).
    bool waitForConnection(int timeoutMs = 5000);

    void send(const QJsonObject& message);
    void sendText(const QString& text);
    void sendBinary(const QByteArray& bytes);
    // Closes the latest connection with a close code and reason.
    void closeConnection(QWebSocketProtocol::CloseCode code, const QString& reason = {});
    // Cuts the latest connection without a closing handshake.
    void abortConnection();

    // Texts the app sent, as they arrived, and the same parsed.
    const QStringList& receivedTexts() const { return m_texts; }
    QList<QJsonObject> received() const;
    // The first message not yet taken whose "type" (and "id", when given)
    // matches; waits for it. An empty object when none comes in time.
    QJsonObject waitForMessage(const QString& type, const QString& id = {}, int timeoutMs = 5000);
    // Messages of that type received so far (taken or not).
    QList<QJsonObject> messagesOfType(const QString& type) const;

Q_SIGNALS:
    void messageReceived(const QJsonObject& message);

private:
    void upgrade(const net::HttpRequest& request, QTcpSocket* socket);

    FakeHttpPeer m_peer;
    QWebSocketServer m_sockets;
    QPointer<QWebSocket> m_connection;
    QList<net::HttpRequest> m_upgrades;
    QStringList m_texts;
    int m_taken = 0; // messages before this index that waitForMessage already gave
    QList<int> m_takenIndexes;
    int m_connectionCount = 0;
    bool m_refusing = false;
    bool m_holding = false;
    QList<QPointer<QTcpSocket>> m_held;
};

} // namespace corvane::testing
