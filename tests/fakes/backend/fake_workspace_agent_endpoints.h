#pragma once

#include "fakes/http/answer_gate.h"
#include "fakes/http/fake_http_peer.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

namespace corvane::testing {

// The backend's workspace-agent endpoints, on the fake backend's peer:
//   POST /workspace-agent/<id>/heartbeat           (the agent token in the body)
//   POST /workspace-agent/<id>/code-server-status  (X-Workspace-Agent-Token)
//   GET  /workspace-agent/<id>/config              (X-Workspace-Agent-Token)
// for the one workspace set here. Another id gets 404, another token 401.
class FakeWorkspaceAgentEndpoints final {
public:
    explicit FakeWorkspaceAgentEndpoints(FakeHttpPeer& peer);
    Q_DISABLE_COPY_MOVE(FakeWorkspaceAgentEndpoints)

    void setWorkspace(const QString& workspaceId, const QString& agentToken);
    // The configuration answer; by default 200 with an empty object.
    void setConfig(const QJsonObject& config) { setConfigAnswer(200, QJsonDocument(config).toJson()); }
    void setConfigAnswer(int status, const QByteArray& body);
    // The heartbeat answer; by default 200 with {"ok": true}.
    void setHeartbeatAnswer(int status, const QByteArray& body);
    // Answers of that endpoint ("heartbeat", "code-server-status", "config")
    // wait until the gate opens.
    void setGate(const QString& endpoint, AnswerGate* gate);

    // The bodies that reached the endpoints with a valid token, in order.
    const QList<QJsonObject>& heartbeats() const { return m_heartbeats; }
    const QList<QJsonObject>& statusReports() const { return m_statusReports; }
    int configRequests() const { return m_configRequests; }

private:
    QCoro::Task<net::HttpResponse> serve(net::HttpRequest request);

    QString m_workspaceId;
    QString m_agentToken;
    int m_configStatus = 200;
    QByteArray m_configBody = "{}";
    int m_heartbeatStatus = 200;
    QByteArray m_heartbeatBody = "{\"ok\":true}";
    QHash<QString, QPointer<AnswerGate>> m_gates;
    QList<QJsonObject> m_heartbeats;
    QList<QJsonObject> m_statusReports;
    int m_configRequests = 0;
};

} // namespace corvane::testing
