#pragma once

#include "fake_workspace_agent_endpoints.h"
#include "fakes/http/answer_gate.h"
#include "fakes/http/fake_http_peer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>

namespace corvane::testing {

class FakeSignInProvider;

// A fake Corvane API backend on 127.0.0.1 speaking the session's endpoints:
// the sign-in configuration (pointing at a FakeSignInProvider), the user,
// organizations, projects, workspaces, clone repositories, the remote-
// development session, computer registration and update, the workspace
// bootstrap exchange, and the workspace agent's heartbeat, status and
// configuration (FakeWorkspaceAgentEndpoints). Authenticated endpoints accept the provider's valid
// tokens and the session tokens of its own bootstrap exchanges; anything else
// gets 401 {"message": "Unauthorized"}. Ids in paths are read from the raw
// request target, one percent-decoded segment each, as a real router would.
class FakeBackend final : public QObject {
    Q_OBJECT
public:
    explicit FakeBackend(FakeSignInProvider& provider, QObject* parent = nullptr);

    FakeHttpPeer& peer() { return m_peer; }
    QString baseUrl() const { return m_peer.baseUrl().toString(); }

    void setUser(const QJsonObject& user) { m_user = user; }
    void setOrganizations(const QJsonArray& organizations) { m_organizations = organizations; }
    void setProjects(const QString& organizationId, const QJsonArray& projects);
    // From now on the organization's projects are not found (404).
    void removeProjects(const QString& organizationId) { m_projects.remove(organizationId); }
    void setWorkspaces(const QJsonArray& workspaces) { m_workspaces = workspaces; }
    void setCloneRepositories(const QString& projectId, const QJsonObject& payload);
    // Replaces the members of the sign-in configuration answer.
    void setOidcConfig(const QJsonObject& config) { m_oidcConfig = config; }
    QJsonObject oidcConfig() const;

    // The answer of "/my/gitlab-tokens/ensure-native-app"; by default 200
    // with defaultNativeAppGitToken().
    void setNativeAppGitTokenAnswer(int status, const QJsonObject& answer);
    static QJsonObject defaultNativeAppGitToken();

    // Answers on this path (the decoded path) wait until the gate opens.
    void setGate(const QString& path, AnswerGate* gate);
    // Bootstrap tokens the exchange accepts (each once).
    void acceptBootstrapToken(const QString& token) { m_bootstrapTokens.insert(token); }
    // A session token of the hosted service, accepted as a bearer.
    QString issueCorvaneSessionToken();

    // Ids (decoded segments) of the organizations whose projects were asked
    // for, in order.
    const QStringList& projectRequests() const { return m_projectRequests; }

    static QJsonObject defaultUser();
    static QJsonArray defaultOrganizations();

    // For routes added from outside (the demo program): whether the request
    // carries a bearer token this backend accepts.
    bool isAuthorized(const net::HttpRequest& request) const;
    // The agent token that every computer registration is given.
    static QString computerAgentToken() { return QStringLiteral("agent-token-1"); }

    // The workspace agent's heartbeat, status and configuration endpoints.
    FakeWorkspaceAgentEndpoints& workspaceAgent() { return m_workspaceAgent; }

private:
    using Handler = net::HttpResponse (FakeBackend::*)(const net::HttpRequest&, const QStringList& segments);

    void authenticated(const QByteArray& method, const QString& path, Handler handler, bool prefix = false);
    QCoro::Task<net::HttpResponse> serve(Handler handler, net::HttpRequest request);

    net::HttpResponse me(const net::HttpRequest&, const QStringList&);
    net::HttpResponse organizations(const net::HttpRequest&, const QStringList&);
    net::HttpResponse organizationRoutes(const net::HttpRequest&, const QStringList& segments);
    net::HttpResponse workspaces(const net::HttpRequest&, const QStringList&);
    net::HttpResponse cloneRepositories(const net::HttpRequest&, const QStringList& segments);
    net::HttpResponse remoteDevelopmentSession(const net::HttpRequest& request, const QStringList&);
    net::HttpResponse updateComputer(const net::HttpRequest& request, const QStringList& segments);
    net::HttpResponse nativeAppGitToken(const net::HttpRequest& request, const QStringList&);
    QCoro::Task<net::HttpResponse> bootstrapExchange(net::HttpRequest request);

    FakeSignInProvider& m_provider;
    FakeHttpPeer m_peer;
    QJsonObject m_user;
    QJsonArray m_organizations;
    QHash<QString, QJsonArray> m_projects;
    QJsonArray m_workspaces;
    QHash<QString, QJsonObject> m_cloneRepositories;
    QJsonObject m_oidcConfig;
    QHash<QString, QPointer<AnswerGate>> m_gates;
    QSet<QString> m_bootstrapTokens;
    QSet<QString> m_sessionTokens;
    QStringList m_projectRequests;
    int m_nativeAppGitTokenStatus = 200;
    QJsonObject m_nativeAppGitToken = defaultNativeAppGitToken();
    int m_serial = 0;
    FakeWorkspaceAgentEndpoints m_workspaceAgent { m_peer };
};

} // namespace corvane::testing
