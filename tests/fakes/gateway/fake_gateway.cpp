/*
 * Runs the server side of the tunnel for tests by joining an HTTP peer to a QWebSocketServer. An
 * upgrade request for the tunnel path is recorded, then refused, held or handed to the WebSocket
 * server, whose new connection becomes the current one. Texts from every connection go into one
 * list that only grows, and the query and wait methods parse that list again on each call. The
 * waits run the Qt event loop, so sockets and timers keep working meanwhile.
 */
#include "fake_gateway.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

namespace corvane::testing {

namespace {

const QString kTunnelPath = QStringLiteral("/remote-development-tunnel");

// Text that is not a JSON object gives an empty object, so received() still has one entry for each
// text.
QJsonObject parse(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

FakeGateway::FakeGateway(QObject* parent)
    : QObject(parent)
    , m_sockets(QStringLiteral("fake-gateway"), QWebSocketServer::NonSecureMode)
{
    attach(m_peer);
    connect(&m_sockets, &QWebSocketServer::newConnection, this, [this] {
        // A newer connection replaces the current one without closing it; texts from the older one
        // are still recorded.
        while (QWebSocket* socket = m_sockets.nextPendingConnection()) {
            socket->setParent(this);
            m_connection = socket;
            ++m_connectionCount;
            connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
                // Stored before the signal, so a slot on messageReceived already finds the text in
                // receivedTexts().
                m_texts.append(text);
                Q_EMIT messageReceived(parse(text));
            });
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

FakeGateway::~FakeGateway() = default;

void FakeGateway::attach(FakeHttpPeer& server)
{
    server.handler().upgrade
        = [this](const net::HttpRequest& request, QTcpSocket* socket) { upgrade(request, socket); };
}

void FakeGateway::upgrade(const net::HttpRequest& request, QTcpSocket* socket)
{
    if (request.path != kTunnelPath) {
        net::HttpServer::respondAndClose(socket, net::HttpResponse::text(404, QStringLiteral("Not Found")));
        return;
    }
    // Recorded before the outcome is chosen, so refused and held requests count too, while other
    // paths do not. Refusing wins when both flags are set.
    m_upgrades.append(request);
    if (m_refusing)
        net::HttpServer::respondAndClose(socket, net::HttpResponse::text(503, QStringLiteral("Unavailable")));
    else if (m_holding)
        m_held.append(socket);
    else
        m_sockets.handleConnection(socket);
}

void FakeGateway::releaseHeld()
{
    m_holding = false;
    // The list is emptied before any socket is handed over, so heldCount() is 0 from here on. A
    // client may have given up while it waited: its socket is then deleted or no longer connected,
    // and is skipped.
    for (const QPointer<QTcpSocket>& socket : std::exchange(m_held, {})) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            m_sockets.handleConnection(socket);
    }
}

QString FakeGateway::baseUrl() const
{
    return m_peer.baseUrl().toString();
}

// Null once the latest connection has closed, even if an older one is still open. The send and
// close methods do nothing in that case.
QWebSocket* FakeGateway::connection() const
{
    if (m_connection && m_connection->state() == QAbstractSocket::ConnectedState)
        return m_connection;
    return nullptr;
}

bool FakeGateway::waitForConnection(int timeoutMs)
{
    // Read at the time of the call, so a connection that opened earlier does not end the wait:
    // with a count of 1, it takes a second connection.
    const int before = m_connectionCount;
    return QTest::qWaitFor([this, before] { return m_connectionCount > before && connection(); }, timeoutMs);
}

void FakeGateway::send(const QJsonObject& message)
{
    sendText(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void FakeGateway::sendText(const QString& text)
{
    if (QWebSocket* socket = connection())
        socket->sendTextMessage(text);
}

void FakeGateway::sendBinary(const QByteArray& bytes)
{
    if (QWebSocket* socket = connection())
        socket->sendBinaryMessage(bytes);
}

void FakeGateway::closeConnection(QWebSocketProtocol::CloseCode code, const QString& reason)
{
    if (QWebSocket* socket = connection())
        socket->close(code, reason);
}

void FakeGateway::abortConnection()
{
    if (QWebSocket* socket = connection())
        socket->abort();
}

QList<QJsonObject> FakeGateway::received() const
{
    QList<QJsonObject> messages;
    for (const QString& text : m_texts)
        messages.append(parse(text));
    return messages;
}

QList<QJsonObject> FakeGateway::messagesOfType(const QString& type) const
{
    QList<QJsonObject> messages;
    for (const QString& text : m_texts) {
        const QJsonObject message = parse(text);
        if (message.value(QStringLiteral("type")).toString() == type)
            messages.append(message);
    }
    return messages;
}

QJsonObject FakeGateway::waitForMessage(const QString& type, const QString& id, int timeoutMs)
{
    QJsonObject found;
    auto look = [&] {
        // Taken messages are marked by index, which stays valid because texts are only appended.
        // With ping, pong, pong received, two waits for "pong" give indexes 1 and 2, and a later
        // wait for "ping" still gives 0.
        for (int i = 0; i < m_texts.size(); ++i) {
            if (m_takenIndexes.contains(i))
                continue;
            const QJsonObject message = parse(m_texts.at(i));
            if (message.value(QStringLiteral("type")).toString() != type)
                continue;
            if (!id.isEmpty() && message.value(QStringLiteral("id")).toString() != id)
                continue;
            m_takenIndexes.append(i);
            found = message;
            return true;
        }
        return false;
    };
    [[maybe_unused]] const bool arrived = QTest::qWaitFor(look, timeoutMs);
    return found;
}

} // namespace corvane::testing

#include "moc_fake_gateway.cpp"
