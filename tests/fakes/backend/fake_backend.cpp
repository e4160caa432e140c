/*
 * Answers the app's backend requests with fixed JSON, over an HTTP peer on which the constructor
 * registers the routes. Most routes go through authenticated() to serve(), which may wait at a
 * gate, then checks the bearer token and calls a member function with the request and its decoded
 * path segments. The OIDC configuration and the bootstrap exchange answer without a bearer; the
 * exchange hands out a session token that the other routes then accept. Setters change the answers
 * for later requests, and tokens of the sign-in provider are accepted as well.
 */
#include "fake_backend.h"

#include "fakes/http/fake_answers.h"

#include "fake_jwt.h"
#include "fake_sign_in_provider.h"
#include "fakes/http/answer_gate.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUrl>

namespace corvane::testing {

namespace {

// The path of the raw request target, split into percent-decoded segments.
QStringList rawSegments(const net::HttpRequest& request)
{
    // Splitting happens before decoding, so an encoded slash stays inside its segment:
    // /my/organizations/a%2Fb/projects gives four segments, the third being a/b.
    QByteArray path = request.target;
    const qsizetype query = path.indexOf('?');
    if (query >= 0)
        path.truncate(query);
    QStringList segments;
    for (const QByteArray& segment : path.split('/')) {
        // Drops the empty piece before the leading slash, so my has index 0 in the handlers.
        if (!segment.isEmpty())
            segments.append(QUrl::fromPercentEncoding(segment));
    }
    return segments;
}

} // namespace

FakeBackend::FakeBackend(FakeSignInProvider& provider, QObject* parent)
    : QObject(parent)
    , m_provider(provider)
    , m_user(defaultUser())
    , m_organizations(defaultOrganizations())
{
    m_projects.insert("org-a",
        QJsonArray { QJsonObject { { "id", "p-a1" }, { "name", "Alpha One" }, { "slug", "alpha-one" },
                         { "createdAt", "2024-03-01T10:00:00Z" } },
            QJsonObject { { "id", "p-a2" }, { "name", "Alpha Two" }, { "slug", "alpha-two" } } });
    m_projects.insert(
        "org-b", QJsonArray { QJsonObject { { "id", "p-b1" }, { "name", "Beta One" }, { "slug", "beta-one" } } });

    m_peer.route("GET", "/auth/oidc/config", [this](net::HttpRequest request) -> QCoro::Task<net::HttpResponse> {
        if (request.query.queryItemValue("native") != QLatin1String("1"))
            co_return messageAnswer(400, QStringLiteral("native=1 expected"));
        co_return jsonAnswer(200, oidcConfig());
    });
    // Kept outside authenticated(), because the exchange refuses a request that carries an
    // Authorization header.
    m_peer.route("POST", "/auth/workspace-bootstrap/exchange",
        [this](net::HttpRequest request) { return bootstrapExchange(std::move(request)); });
    authenticated("GET", "/auth/me", &FakeBackend::me);
    authenticated("GET", "/my/organizations", &FakeBackend::organizations);
    // Registered for * since organizationRoutes() checks the method itself, GET for projects and
    // POST for registering a computer.
    authenticated("*", "/my/organizations/", &FakeBackend::organizationRoutes, true);
    authenticated("GET", "/my/workspaces", &FakeBackend::workspaces);
    authenticated("GET", "/my/local-app/projects/", &FakeBackend::cloneRepositories, true);
    authenticated("POST", "/auth/remote-development/session", &FakeBackend::remoteDevelopmentSession);
    authenticated("PATCH", "/my/computers/", &FakeBackend::updateComputer, true);
    authenticated("POST", "/my/gitlab-tokens/ensure-native-app", &FakeBackend::nativeAppGitToken);
}

QJsonObject FakeBackend::defaultUser()
{
    return { { "id", "user-1" }, { "username", "dev" }, { "email", "dev@example.test" }, { "name", "Dev Example" } };
}

QJsonArray FakeBackend::defaultOrganizations()
{
    return { QJsonObject { { "id", "org-a" }, { "name", "Alpha" }, { "slug", "alpha" }, { "role", "admin" },
                 { "projectCount", 2 } },
        QJsonObject { { "id", "org-b" }, { "name", "Beta" }, { "slug", "beta" }, { "role", "developer" } } };
}

// Replaces the organisation's whole list. An empty array still makes the organisation known, so it
// answers 200 with an empty list where an id without an entry gets 404.
void FakeBackend::setProjects(const QString& organizationId, const QJsonArray& projects)
{
    m_projects.insert(organizationId, projects);
}

// Stays in force for later calls until set again, so a test can also prepare an error status.
void FakeBackend::setNativeAppGitTokenAnswer(int status, const QJsonObject& answer)
{
    m_nativeAppGitTokenStatus = status;
    m_nativeAppGitToken = answer;
}

QJsonObject FakeBackend::defaultNativeAppGitToken()
{
    return { { "patName", "corvane-native-app" }, { "patExists", false }, { "action", "created" },
        { "token", "glpat-fake-token" } };
}

net::HttpResponse FakeBackend::nativeAppGitToken(const net::HttpRequest&, const QStringList&)
{
    return jsonAnswer(m_nativeAppGitTokenStatus, m_nativeAppGitToken);
}

// A project without a payload gets 404 from cloneRepositories().
void FakeBackend::setCloneRepositories(const QString& projectId, const QJsonObject& payload)
{
    m_cloneRepositories.insert(projectId, payload);
}

QJsonObject FakeBackend::oidcConfig() const
{
    QJsonObject config { { "authorizeUrl", m_provider.authorizeUrl() }, { "clientId", m_provider.clientId() },
        { "logoutUrl", m_provider.logoutUrl() }, { "scope", "openid profile email offline_access" },
        { "tokenUrl", m_provider.tokenUrl() } };
    // Entries of m_oidcConfig go in last and win over the defaults with the same key. They can add
    // or replace a key, but not take one out.
    for (auto it = m_oidcConfig.constBegin(); it != m_oidcConfig.constEnd(); ++it)
        config.insert(it.key(), it.value());
    return config;
}

// The key is the full request path, even under a prefix route, as serve() looks up request.path:
// /my/organizations/org-a/projects, not /my/organizations/. Routes registered without
// authenticated() do not look at gates.
void FakeBackend::setGate(const QString& path, AnswerGate* gate)
{
    m_gates.insert(path, gate);
}

QString FakeBackend::issueCorvaneSessionToken()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The serial in jti keeps two tokens issued within the same second different. isAuthorized()
    // accepts them by membership in m_sessionTokens and does not read exp.
    const QString token = makeFakeJwt({ { "sub", "user-1" }, { "corvaneSession", true }, { "exp", now + 3600 },
        { "jti", QStringLiteral("s%1").arg(++m_serial) } });
    m_sessionTokens.insert(token);
    return token;
}

void FakeBackend::authenticated(const QByteArray& method, const QString& path, Handler handler, bool prefix)
{
    // The handler is captured by value because the route is called after this function has
    // returned.
    FakeHttpPeer::Route route
        = [this, handler](net::HttpRequest request) { return serve(handler, std::move(request)); };
    if (prefix)
        m_peer.routePrefix(method, path, std::move(route));
    else
        m_peer.route(method, path, std::move(route));
}

bool FakeBackend::isAuthorized(const net::HttpRequest& request) const
{
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer "))
        return false;
    const QString token = QString::fromLatin1(authorization.mid(7));
    return m_provider.isValidBearer(token) || m_sessionTokens.contains(token);
}

// A coroutine that can be suspended, so it takes the request by value; a reference might be gone
// by the time the gate opens. The handlers run without suspension and can borrow it.
QCoro::Task<net::HttpResponse> FakeBackend::serve(Handler handler, net::HttpRequest request)
{
    if (const QPointer<AnswerGate> gate = m_gates.value(request.path); gate)
        co_await gate->wait();
    // Checked after the wait, so a token that became invalid while the request was held is
    // refused.
    if (!isAuthorized(request))
        co_return messageAnswer(401, QStringLiteral("Unauthorized"));
    co_return (this->*handler)(request, rawSegments(request));
}

net::HttpResponse FakeBackend::me(const net::HttpRequest&, const QStringList&)
{
    return jsonAnswer(200, m_user);
}

net::HttpResponse FakeBackend::organizations(const net::HttpRequest&, const QStringList&)
{
    return jsonAnswer(200, m_organizations);
}

net::HttpResponse FakeBackend::organizationRoutes(const net::HttpRequest& request, const QStringList& segments)
{
    // my / organizations / <id> / projects
    // my / organizations / <id> / computers / register
    if (segments.size() == 4 && segments.at(3) == QLatin1String("projects") && request.method == "GET") {
        // Noted before the lookup, so requests for unknown organisations are recorded too.
        m_projectRequests.append(segments.at(2));
        if (!m_projects.contains(segments.at(2)))
            return messageAnswer(404, QStringLiteral("Organisation nicht gefunden."));
        return jsonAnswer(200, m_projects.value(segments.at(2)));
    }
    if (segments.size() == 5 && segments.at(3) == QLatin1String("computers")
        && segments.at(4) == QLatin1String("register") && request.method == "POST") {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        return jsonAnswer(201,
            QJsonObject { { "agentToken", computerAgentToken() },
                { "computer",
                    QJsonObject { { "id", "computer-1" }, { "publicHostname", "c1.gateway.example.test" },
                        { "randomHostname", "c1" }, { "deviceId", body.value("deviceId") } } } });
    }
    return messageAnswer(404, QStringLiteral("Not found"));
}

net::HttpResponse FakeBackend::workspaces(const net::HttpRequest&, const QStringList&)
{
    return jsonAnswer(200, m_workspaces);
}

net::HttpResponse FakeBackend::cloneRepositories(const net::HttpRequest&, const QStringList& segments)
{
    // my / local-app / projects / <id> / clone-repositories
    if (segments.size() != 5 || segments.at(4) != QLatin1String("clone-repositories"))
        return messageAnswer(404, QStringLiteral("Not found"));
    if (!m_cloneRepositories.contains(segments.at(3)))
        return messageAnswer(404, QStringLiteral("Projekt nicht gefunden."));
    return jsonAnswer(200, m_cloneRepositories.value(segments.at(3)));
}

net::HttpResponse FakeBackend::remoteDevelopmentSession(const net::HttpRequest& request, const QStringList&)
{
    const QString returnUrl = QJsonDocument::fromJson(request.body).object().value("returnUrl").toString();
    if (returnUrl.isEmpty())
        return messageAnswer(400, QStringLiteral("returnUrl fehlt."));
    // The spaces around the URL are part of the answer. The return address is encoded as a single
    // query value: /b?c=1 becomes %2Fb%3Fc%3D1, so its own ? and = cannot be taken for the outer
    // query's.
    return jsonAnswer(200,
        QJsonObject { { "establishUrl",
            QStringLiteral(" https://gateway.example.test/establish?next=%1 ")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(returnUrl))) } });
}

net::HttpResponse FakeBackend::updateComputer(const net::HttpRequest& request, const QStringList& segments)
{
    // my / computers / <id> / update-computer
    if (segments.size() != 4 || segments.at(3) != QLatin1String("update-computer"))
        return messageAnswer(404, QStringLiteral("Not found"));
    const QJsonValue enabled = QJsonDocument::fromJson(request.body).object().value("remoteDevEnabled");
    // Tests the type, not the truth, so false is a valid request to switch off, while a missing
    // value or the string true gets 400.
    if (!enabled.isBool())
        return messageAnswer(400, QStringLiteral("remoteDevEnabled fehlt."));
    return jsonAnswer(200, QJsonObject { { "id", segments.at(2) }, { "remoteDevEnabled", enabled } });
}

QCoro::Task<net::HttpResponse> FakeBackend::bootstrapExchange(net::HttpRequest request)
{
    if (!request.header("Authorization").isEmpty())
        co_return messageAnswer(400, QStringLiteral("No authorization expected."));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString token = body.value("bootstrapToken").toString();
    // The order matters: with an empty deviceId the token is not touched and can still be used.
    // remove() both checks and consumes it, so a second exchange with the same token gets 401.
    if (body.value("deviceId").toString().isEmpty() || !m_bootstrapTokens.remove(token))
        co_return messageAnswer(401, QStringLiteral("Bootstrap-Token ungültig."));
    co_return jsonAnswer(200, QJsonObject { { "accessToken", issueCorvaneSessionToken() } });
}

} // namespace corvane::testing

#include "moc_fake_backend.cpp"
