/*
 * Plays the gateway's end of the tunnel on another peer's HTTP server. The server passes each
 * WebSocket upgrade to the hook set by attach(), which checks the path and the agent token and
 * then either answers with an error or gives the TCP socket to an inner WebSocket server. That
 * server does the handshake and announces the connection, and from then on the gateway only logs
 * message types and the close. Workspace tunnels are refused until setWorkspace() has supplied a
 * token.
 */
#include "demo_gateway.h"

#include "demo_log.h"
#include "fakes/backend/fake_backend.h"
#include "fakes/http/fake_http_peer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QWebSocket>

namespace corvane::testing {

namespace {

const QString kTunnelPath = QStringLiteral("/remote-development-tunnel");

} // namespace

DemoGateway::DemoGateway(QObject* parent)
    : QObject(parent)
    , m_sockets(QStringLiteral("corvane-demo-gateway"), QWebSocketServer::NonSecureMode)
{
    // The inner server does not listen on a port here; its connections come from upgrade() through
    // handleConnection().
    connect(&m_sockets, &QWebSocketServer::newConnection, this, &DemoGateway::accept);
}

DemoGateway::~DemoGateway() = default;

void DemoGateway::attach(FakeHttpPeer& server)
{
    server.handler().upgrade
        = [this](const net::HttpRequest& request, QTcpSocket* socket) { upgrade(request, socket); };
}

void DemoGateway::setWorkspace(const QString& id, const QString& agentToken)
{
    m_workspaceId = id;
    m_workspaceAgentToken = agentToken;
}

void DemoGateway::upgrade(const net::HttpRequest& request, QTcpSocket* socket)
{
    if (request.path != kTunnelPath) {
        demoLog(QStringLiteral("gateway"), QStringLiteral("upgrade refused: no tunnel at %1").arg(request.path));
        net::HttpServer::respondAndClose(socket, net::HttpResponse::text(404, QStringLiteral("Not Found")));
        return;
    }
    // Ids are compared fully decoded, so "ws%201" in the query matches the id "ws 1".
    const QString workspaceId = request.query.queryItemValue(QStringLiteral("workspaceId"), QUrl::FullyDecoded);
    const QString computerId = request.query.queryItemValue(QStringLiteral("computerId"), QUrl::FullyDecoded);
    QString label;
    bool allowed = false;
    // A workspaceId decides the case even when a computerId is given too.
    if (!workspaceId.isEmpty()) {
        label = QStringLiteral("workspace ") + workspaceId;
        // The stored token must not be empty, or a tunnel could open before setWorkspace() was
        // called.
        allowed = workspaceId == m_workspaceId && !m_workspaceAgentToken.isEmpty()
            && request.header("X-Workspace-Agent-Token") == m_workspaceAgentToken.toUtf8();
    } else if (!computerId.isEmpty()) {
        label = QStringLiteral("computer ") + computerId;
        allowed = request.header("X-Computer-Agent-Token") == FakeBackend::computerAgentToken().toUtf8();
    }
    if (!allowed) {
        demoLog(
            QStringLiteral("gateway"), QStringLiteral("tunnel refused for %1").arg(label.isEmpty() ? "nobody" : label));
        net::HttpServer::respondAndClose(socket, net::HttpResponse::text(401, QStringLiteral("Unauthorized")));
        return;
    }
    demoLog(QStringLiteral("gateway"), QStringLiteral("tunnel opened for %1").arg(label));
    // The handshake starts only here, after the log line above; accept() runs once it has
    // succeeded.
    m_sockets.handleConnection(socket);
}

void DemoGateway::accept()
{
    // Drains the queue, since more than one connection may be waiting; a null pointer ends the
    // loop.
    while (QWebSocket* socket = m_sockets.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QWebSocket::textMessageReceived, this, [](const QString& text) {
            // Text that is not a JSON object is logged with an empty type.
            const QString type = QJsonDocument::fromJson(text.toUtf8()).object().value("type").toString();
            demoLog(QStringLiteral("gateway"), QStringLiteral("tunnel message \"%1\"").arg(type));
        });
        connect(socket, &QWebSocket::disconnected, socket, [socket] {
            demoLog(QStringLiteral("gateway"), QStringLiteral("tunnel closed"));
            // Deletion is deferred because the socket is still emitting its own signal.
            socket->deleteLater();
        });
    }
}

} // namespace corvane::testing

#include "moc_demo_gateway.cpp"
