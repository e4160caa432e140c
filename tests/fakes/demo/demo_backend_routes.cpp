/*
 * Adds the demo's own answers to a fake backend's HTTP peer and gives the scenario's workspace to
 * its agent. The Git server settings are a fixed reply, while the token and heartbeat routes check
 * each request first and answer a failed check with an error status and a message. Values the
 * routes need from the scenario are copied at installation, but the backend is held by reference
 * and must outlive the routes.
 */
#include "demo_backend_routes.h"

#include "fakes/http/fake_answers.h"

#include "fakes/backend/fake_backend.h"

#include <QJsonDocument>

namespace corvane::testing {

namespace {

QJsonObject bodyOf(const net::HttpRequest& request)
{
    // A body that is not a JSON object becomes an empty object, so callers see missing members
    // instead of a parse error.
    return QJsonDocument::fromJson(request.body).object();
}

QStringList segmentsOf(const net::HttpRequest& request)
{
    // Empty parts are dropped, so "/computer-agent/c1/heartbeat" gives three segments with
    // "heartbeat" at index 2.
    return request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// computer-agent / <id> / heartbeat
net::HttpResponse computerHeartbeat(const net::HttpRequest& request)
{
    const QStringList segments = segmentsOf(request);
    // The size test comes first because at(2) needs three segments.
    if (segments.size() != 3 || segments.at(2) != QLatin1String("heartbeat"))
        return messageAnswer(404, QStringLiteral("Not found"));
    if (bodyOf(request).value("agentToken").toString() != FakeBackend::computerAgentToken())
        return messageAnswer(401, QStringLiteral("Unauthorized"));
    return jsonAnswer(200, QJsonObject());
}

} // namespace

void installDemoBackendRoutes(FakeBackend& backend, const DemoScenario& scenario, const QString& gitBaseUrl)
{
    FakeHttpPeer& peer = backend.peer();
    peer.reply("GET", QStringLiteral("/auth/gitlab/config"),
        jsonAnswer(200,
            QJsonObject { { "webOrigin", gitBaseUrl }, { "apiBaseUrl", gitBaseUrl + QStringLiteral("/api/v4") } }));

    peer.route("POST", QStringLiteral("/my/gitlab-tokens/ensure-native-app"),
        [&backend, git = scenario.git()](net::HttpRequest request) -> QCoro::Task<net::HttpResponse> {
            if (!backend.isAuthorized(request))
                co_return messageAnswer(401, QStringLiteral("Unauthorized"));
            const QJsonObject body = bodyOf(request);
            // Checks the kinds before reading: the text "true" for hasLocalToken is a 400, not a
            // false that would hand out a token.
            if (!body.value("hostname").isString() || !body.value("hasLocalToken").isBool())
                co_return messageAnswer(400, QStringLiteral("hostname und hasLocalToken erwartet."));
            QJsonObject answer { { "patName", git.patName }, { "patExists", true } };
            // The token travels only when the computer reports having none.
            if (body.value("hasLocalToken").toBool()) {
                answer.insert("action", "unchanged");
            } else {
                answer.insert("action", "created");
                answer.insert("token", git.token);
            }
            co_return jsonAnswer(200, answer);
        });

    backend.workspaceAgent().setWorkspace(scenario.workspace().id, scenario.workspace().agentToken);
    backend.workspaceAgent().setConfig(scenario.workspace().config);
    peer.routePrefix("POST", QStringLiteral("/computer-agent/"),
        [](net::HttpRequest request) -> QCoro::Task<net::HttpResponse> { co_return computerHeartbeat(request); });
}

} // namespace corvane::testing
