#pragma once

#include "net/http_server.h"

#include <QObject>
#include <QWebSocketServer>

class QTcpSocket;

namespace corvane::testing {

class FakeHttpPeer;

// The remote-development gateway's end of the tunnel, on the backend's
// address: a WebSocket upgrade on "/remote-development-tunnel" with
// "workspaceId" and the header "X-Workspace-Agent-Token" (the scenario
// workspace's agent token), or "computerId" and "X-Computer-Agent-Token"
// (the token of the computer registration). It keeps the tunnel open and
// logs what comes through; no browser traffic is sent into it.
class DemoGateway final : public QObject {
    Q_OBJECT
public:
    explicit DemoGateway(QObject* parent = nullptr);
    ~DemoGateway() override;
    Q_DISABLE_COPY_MOVE(DemoGateway)

    // Takes the WebSocket upgrades of this server (of the connections it
    // accepts from now on).
    void attach(FakeHttpPeer& server);
    // The workspace whose agent may open a tunnel.
    void setWorkspace(const QString& id, const QString& agentToken);

private:
    void upgrade(const net::HttpRequest& request, QTcpSocket* socket);
    void accept();

    QString m_workspaceId;
    QString m_workspaceAgentToken;
    QWebSocketServer m_sockets;
};

} // namespace corvane::testing
