/*
 * Answers the agent requests of a single workspace and keeps what was sent, so a test can look at
 * it afterwards. Requests under the prefix go through serve(), which checks the path, then the
 * workspace, waits at the endpoint's gate, and only then checks the token, records the request and
 * answers as set.
 */
#include "fake_workspace_agent_endpoints.h"

#include "fakes/http/fake_answers.h"

#include <QJsonDocument>
#include <QUrl>

namespace corvane::testing {

FakeWorkspaceAgentEndpoints::FakeWorkspaceAgentEndpoints(FakeHttpPeer& peer)
{
    peer.routePrefix("*", QStringLiteral("/workspace-agent/"),
        [this](net::HttpRequest request) { return serve(std::move(request)); });
}

void FakeWorkspaceAgentEndpoints::setWorkspace(const QString& workspaceId, const QString& agentToken)
{
    m_workspaceId = workspaceId;
    m_agentToken = agentToken;
}

void FakeWorkspaceAgentEndpoints::setConfigAnswer(int status, const QByteArray& body)
{
    m_configStatus = status;
    m_configBody = body;
}

void FakeWorkspaceAgentEndpoints::setHeartbeatAnswer(int status, const QByteArray& body)
{
    m_heartbeatStatus = status;
    m_heartbeatBody = body;
}

void FakeWorkspaceAgentEndpoints::setGate(const QString& endpoint, AnswerGate* gate)
{
    m_gates.insert(endpoint, gate);
}

QCoro::Task<net::HttpResponse> FakeWorkspaceAgentEndpoints::serve(net::HttpRequest request)
{
    // workspace-agent / <id> / <endpoint>, one decoded segment each.
    QByteArray path = request.target;
    if (const qsizetype query = path.indexOf('?'); query >= 0)
        path.truncate(query);
    // Split before decoding, so an encoded slash stays inside the id:
    // /workspace-agent/ws%2F1/config gives three segments and the id ws/1. A trailing slash makes
    // a fourth segment and gets 404.
    const QList<QByteArray> segments = path.mid(1).split('/');
    if (segments.size() != 3)
        co_return messageAnswer(404, QStringLiteral("Not found"));
    const QString id = QUrl::fromPercentEncoding(segments.at(1));
    const QString endpoint = QString::fromLatin1(segments.at(2));
    // Until setWorkspace() is called the stored id is empty, and the first test keeps a request
    // with an empty id from matching it.
    if (m_workspaceId.isEmpty() || id != m_workspaceId)
        co_return messageAnswer(404, QStringLiteral("Workspace nicht gefunden."));
    // A gate that was never set or has been destroyed is null, and the request goes on at once.
    if (const QPointer<AnswerGate> gate = m_gates.value(endpoint); gate)
        co_await gate->wait();

    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString headerToken = QString::fromUtf8(request.header("X-Workspace-Agent-Token"));
    if (endpoint == QLatin1String("heartbeat") && request.method == "POST") {
        if (body.value("agentToken").toString() != m_agentToken)
            co_return messageAnswer(401, QStringLiteral("Agent-Token ungültig."));
        // Recorded whatever answer is set, so heartbeats answered with an error status are kept
        // too.
        m_heartbeats.append(body);
        co_return jsonAnswer(m_heartbeatStatus, m_heartbeatBody);
    }
    if (endpoint == QLatin1String("code-server-status") && request.method == "POST") {
        if (headerToken != m_agentToken)
            co_return messageAnswer(401, QStringLiteral("Agent-Token ungültig."));
        m_statusReports.append(body);
        co_return jsonAnswer(200, "{\"ok\":true}");
    }
    if (endpoint == QLatin1String("config") && request.method == "GET") {
        if (headerToken != m_agentToken)
            co_return messageAnswer(401, QStringLiteral("Agent-Token ungültig."));
        ++m_configRequests;
        co_return jsonAnswer(m_configStatus, m_configBody);
    }
    co_return messageAnswer(404, QStringLiteral("Not found"));
}

} // namespace corvane::testing
