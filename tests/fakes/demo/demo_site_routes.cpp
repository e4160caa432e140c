/*
 * Sets up a fake homepage and a fake Git server as routes on a FakeHttpPeer. Each installer
 * registers exact routes for the answers that carry scenario data, then a prefix route on "/" that
 * gives a placeholder page or a 404. The scenario data is copied into the responses or the route
 * lambdas during the install call, so the caller's objects need not outlive it, and later changes
 * to them do not show in the answers.
 */
#include "demo_site_routes.h"

#include "fakes/http/fake_http_peer.h"

#include <QJsonDocument>

namespace corvane::testing {

namespace {

net::HttpResponse placeholderPage(const QString& site, const QString& path)
{
    // Both values are escaped because the path comes from the request and lands in markup. The
    // two-argument arg() fills both places in one pass, so a "%2" inside the site text would stay
    // as it is.
    return net::HttpResponse::html(200,
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n"
                       "<body style=\"font-family:sans-serif;padding:40px;\"><h2>%1</h2>\n"
                       "<p>This page (<code>%2</code>) is a placeholder of the local demo.</p></body></html>\n")
            .arg(site.toHtmlEscaped(), path.toHtmlEscaped()));
}

net::HttpResponse gitApiUnauthorized()
{
    return net::HttpResponse::json(401, QJsonDocument(QJsonObject { { "message", "401 Unauthorized" } }));
}

} // namespace

void installDemoHomepage(FakeHttpPeer& peer, const QHash<QString, QJsonObject>& manifests)
{
    for (auto it = manifests.constBegin(); it != manifests.constEnd(); ++it)
        peer.reply("GET", QLatin1Char('/') + it.key(), net::HttpResponse::json(200, QJsonDocument(it.value())));
    // Only the last path segment decides: "/docs/v1.2/setup" gets a page, "/docs/setup.zip" a 404.
    // A manifest whose name has a dot would be a 404 here too, so it depends on its exact route
    // being chosen first.
    peer.routePrefix("GET", QStringLiteral("/"), [](net::HttpRequest request) -> QCoro::Task<net::HttpResponse> {
        // Downloads (the update, the editor extension) are not there, so they
        // fail as downloads rather than bring a page.
        if (request.path.section(QLatin1Char('/'), -1).contains(QLatin1Char('.')))
            co_return net::HttpResponse::text(404, QStringLiteral("Not Found"));
        // The slash in the second test keeps a path such as "/application" on the homepage side.
        const bool frontend = request.path == QLatin1String("/app") || request.path.startsWith(QLatin1String("/app/"));
        co_return placeholderPage(
            frontend ? QStringLiteral("Corvane (demo web frontend)") : QStringLiteral("Corvane (demo homepage)"),
            request.path);
    });
}

void installDemoGitServer(FakeHttpPeer& peer, const DemoScenario::GitAccess& git)
{
    // Holds its own copy of the token and is itself copied into both API routes. An empty scenario
    // token authorizes no request, not even one whose header is empty.
    auto authorized = [token = git.token](const net::HttpRequest& request) {
        return !token.isEmpty() && request.header("PRIVATE-TOKEN") == token.toUtf8();
    };
    peer.route("GET", QStringLiteral("/api/v4/personal_access_tokens/self"),
        [git, authorized](net::HttpRequest request) -> QCoro::Task<net::HttpResponse> {
            if (!authorized(request))
                co_return gitApiUnauthorized();
            // A default QJsonValue is null, so a token without an expiry date is sent as
            // "expires_at": null and not as an empty string.
            const QJsonValue expiresAt = git.expiresAt.isEmpty() ? QJsonValue() : QJsonValue(git.expiresAt);
            co_return net::HttpResponse::json(200,
                QJsonDocument(QJsonObject { { "id", 1 }, { "name", git.patName }, { "active", true },
                    { "revoked", false }, { "scopes", QJsonArray { "read_repository", "write_repository" } },
                    { "expires_at", expiresAt } }));
        });
    peer.route("GET", QStringLiteral("/api/v4/user"),
        [git, authorized](net::HttpRequest request) -> QCoro::Task<net::HttpResponse> {
            if (!authorized(request))
                co_return gitApiUnauthorized();
            co_return net::HttpResponse::json(
                200, QJsonDocument(QJsonObject { { "id", 1 }, { "username", git.username }, { "state", "active" } }));
        });
    peer.routePrefix("*", QStringLiteral("/"), [](net::HttpRequest request) -> QCoro::Task<net::HttpResponse> {
        // ".git" counts anywhere in the path, so "/group/repo.git/info/refs" is a 404, and so is
        // "/.github".
        if (request.method != "GET" || request.path.startsWith(QLatin1String("/api/"))
            || request.path.contains(QLatin1String(".git")))
            co_return net::HttpResponse::text(404, QStringLiteral("Not Found"));
        co_return placeholderPage(QStringLiteral("Git server (demo)"), request.path);
    });
}

} // namespace corvane::testing
