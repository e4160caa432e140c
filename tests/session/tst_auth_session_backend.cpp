// The session's backend client and its organization and project operations,
// against the fake backend and sign-in provider.

#include "session_fixture.h"

#include "session/backend_request_exception.h"
#include "session/backend_transport_error.h"
#include "support/test_environment.h"

#include "core/qb_logger.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace corvane;
using namespace corvane::testing;
using session::BackendRequestException;
using session::SessionTokenStore;

namespace {

// The BackendRequestException a task ends with.
template <typename T> BackendRequestException backendErrorOf(QCoro::Task<T> task)
{
    // Only a BackendRequestException is turned into a return value. Any other exception leaves
    // this helper unchanged and fails the calling test.
    try {
        awaitTask(std::move(task));
    } catch (const BackendRequestException& error) {
        return error;
    }
    // Reached when the task finished normally. Throwing here stops a test that expected a failure,
    // instead of handing it an invented error to compare.
    throw std::runtime_error("no BackendRequestException raised");
}

// Keeps the order of the service's list, so comparisons against the result check the order of the
// projects as well as which ones are present.
QStringList projectIds(const session::AuthSessionService& service)
{
    QStringList ids;
    for (const session::UserProject& project : service.projects())
        ids.append(project.id);
    return ids;
}

QString bearerOf(const net::HttpRequest& request)
{
    // Skips the seven characters of "Bearer ", so "Bearer abc" gives "abc". A missing header gives
    // an empty string, which then fails the comparison with a real token.
    return QString::fromLatin1(request.header("Authorization").mid(7));
}

} // namespace

// Qt Test runs the private slots as test functions, and a slot with the suffix _data supplies the
// rows for the test of the same name. Every test builds its own SessionFixture, so stores,
// recorded requests and canned replies do not carry over from one test or row to the next. As the
// class has Q_OBJECT and lives in a .cpp file, the .moc include at the end is needed to link.
class TestAuthSessionBackend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void restoreLoadsUserOrganizationsAndProjects()
    {
        SessionFixture f;
        // Attached before signing in, so the count further down covers the whole restore and not
        // just its end.
        QSignalSpy changes(f.session.get(), &session::AuthSessionService::changed);
        f.signIn();

        QVERIFY(f.session->isSignedIn());
        QVERIFY(f.session->isInitialized());
        QVERIFY(!f.session->isLoading());
        QCOMPARE(f.session->user()->email, QStringLiteral("dev@example.test"));
        QCOMPARE(f.session->organizations().size(), 2);
        QCOMPARE(f.session->selectedOrganizationId(), std::optional<QString>(QStringLiteral("org-a")));
        QCOMPARE(f.session->selectedOrganization()->slug, QStringLiteral("alpha"));
        QCOMPARE(projectIds(*f.session), (QStringList { "p-a1", "p-a2" }));
        // Surrounding blanks are ignored in the lookup, so "  p-a2 " finds "p-a2", while an id of
        // blanks alone matches no project.
        QCOMPARE(f.session->projectById(QStringLiteral("  p-a2 "))->name, QStringLiteral("Alpha Two"));
        QCOMPARE(f.session->projectById(QStringLiteral(" ")), std::nullopt);
        // Reload start, reload end, restore end.
        QCOMPARE(changes.size(), 3);

        // Every call carries the bearer token and the JSON content type.
        const net::HttpRequest me = f.backend.peer().requests("GET", "/auth/me").constFirst();
        // The expected bearer is the ID token, because storeTokens files the ID token under the
        // access token key whenever there is one.
        QCOMPARE(me.header("Authorization"), "Bearer " + f.provider.lastIssued().idToken.toLatin1());
        QCOMPARE(me.header("Content-Type"), QByteArray("application/json"));
    }

    // Covers the three ways an error text comes about: a plain string, the first entry of a list,
    // and, when the body is empty, a sentence built from the status code.
    void errorAnswersOverTheWire_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("message text") << 409 << QByteArray(R"({"message":"Schon vorhanden."})") << "Schon vorhanden.";
        QTest::newRow("message list") << 400 << QByteArray(R"({"message":["erste","zweite"]})") << "erste";
        QTest::newRow("empty body") << 503 << QByteArray() << "Backend request failed with status 503.";
    }

    void errorAnswersOverTheWire()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        SessionFixture f;
        f.signIn();
        // The canned reply stands in for the fake backend's own answer on this path, so every row
        // goes through a real HTTP exchange before the exception is built.
        f.backend.peer().reply("GET", "/my/workspaces", net::HttpResponse { status, {}, body });
        const BackendRequestException error = backendErrorOf(f.session->getJsonList(QStringLiteral("/my/workspaces")));
        QCOMPARE(error.message(), message);
        QCOMPARE(error.statusCode(), std::optional<int>(status));
    }

    // Follows one call through its recovery: the backend rejects the revoked bearer with 401, the
    // session trades its refresh token for new tokens, and the same request is sent again with the
    // new bearer. The caller sees only the final answer.
    void unauthorizedRefreshesOnceAndRetries()
    {
        SessionFixture f;
        f.signIn();
        // Old bearer and old refresh token are read before the call, since the refresh replaces
        // both in the store.
        const QString oldBearer = *f.session->accessToken();
        const QString oldRefresh = *f.credentials->value(SessionTokenStore::refreshTokenKey);
        f.provider.revoke(oldBearer);
        // Signing in has already requested /auth/me. Without this the count below would include
        // that request and not come to two.
        f.backend.peer().clearRequests();
        QSignalSpy changes(f.session.get(), &session::AuthSessionService::changed);

        const QJsonObject me = awaitTask(f.session->getJson(QStringLiteral("/auth/me")));
        QCOMPARE(me.value("email").toString(), QStringLiteral("dev@example.test"));

        const QList<net::HttpRequest> calls = f.backend.peer().requests("GET", "/auth/me");
        QCOMPARE(calls.size(), 2);
        QCOMPARE(bearerOf(calls.at(0)), oldBearer);
        QCOMPARE(bearerOf(calls.at(1)), f.provider.lastIssued().idToken);
        QCOMPARE(f.provider.refreshCount(), 1);
        // The refreshed tokens are kept, and the refresh was silent.
        QCOMPARE(f.credentials->value(SessionTokenStore::accessTokenKey), f.session->accessToken());
        QCOMPARE(f.credentials->value(SessionTokenStore::refreshTokenKey),
            std::optional<QString>(f.provider.lastIssued().refreshToken));
        // The provider hands out a new refresh token with each refresh seen here, so the stored
        // one has to be replaced too. Keeping the old one would leave the session with a token the
        // provider has since superseded.
        QVERIFY(f.provider.lastIssued().refreshToken != oldRefresh);
        QCOMPARE(changes.size(), 0);

        // The refresh request is the provider's form, without authorization.
        const net::HttpRequest refresh = f.provider.peer().requests("POST", "/application/o/token/").constLast();
        QCOMPARE(refresh.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(refresh.header("Authorization"), QByteArray());
        // Fixes the order of the form fields. The prefix stops before the token itself, whose
        // value differs from run to run.
        QVERIFY(refresh.body.startsWith("grant_type=refresh_token&client_id=corvane-desktop&refresh_token="));
    }

    // The canned 401 does not depend on the token, so the retry is rejected as well. Two requests
    // and one refresh show that the session gives up after a single retry instead of looping, and
    // the caller gets the backend's own message.
    void secondUnauthorizedAnswerIsFinal()
    {
        SessionFixture f;
        f.signIn();
        f.backend.peer().reply("GET", "/my/workspaces",
            net::HttpResponse::json(401, QJsonDocument(QJsonObject { { "message", "Abgelehnt." } })));
        f.backend.peer().clearRequests();
        const BackendRequestException error = backendErrorOf(f.session->getJsonList(QStringLiteral("/my/workspaces")));
        QCOMPARE(error.message(), QStringLiteral("Abgelehnt."));
        QCOMPARE(error.statusCode(), std::optional<int>(401));
        QCOMPARE(f.backend.peer().requests("GET", "/my/workspaces").size(), 2);
        QCOMPARE(f.provider.refreshCount(), 1);
    }

    void unauthorizedWithoutRefreshTokenIsNotRetried()
    {
        SessionFixture f;
        FakeSignInProvider::Tokens tokens = f.provider.issueTokens();
        // storeTokens skips an empty refresh token, so the credential store ends up without that
        // key. The access token alone is still enough for the restore to sign in.
        tokens.refreshToken.clear();
        f.storeTokens(tokens);
        awaitTask(f.session->restoreSession());
        QVERIFY(f.session->isSignedIn());
        f.provider.revoke(*f.session->accessToken());
        f.backend.peer().clearRequests();

        const BackendRequestException error = backendErrorOf(f.session->getJson(QStringLiteral("/auth/me")));
        QCOMPARE(error.statusCode(), std::optional<int>(401));
        QCOMPARE(error.message(), QStringLiteral("Unauthorized"));
        // With nothing to refresh with, sending the request again would only repeat the rejected
        // bearer. One request and no refresh show that the first 401 goes straight to the caller.
        QCOMPARE(f.backend.peer().requests("GET", "/auth/me").size(), 1);
        QCOMPARE(f.provider.refreshCount(), 0);
    }

    // A refresh can be triggered in two ways: before sending, when the token is about to expire,
    // or after sending, when the backend answers 401. Both have to end in one shared refresh.
    void concurrentCallsShareOneRefresh_data()
    {
        QTest::addColumn<bool>("nearExpiry");
        QTest::newRow("token near expiry") << true;
        QTest::newRow("both answered 401") << false;
    }

    void concurrentCallsShareOneRefresh()
    {
        QFETCH(bool, nearExpiry);
        SessionFixture f;
        f.signIn();
        if (nearExpiry) {
            // A refresh hands out a token that expires within the margin.
            f.provider.setTokenLifetimeSeconds(200);
            // Revoking the current token forces the next call to refresh, which is how the session
            // comes to hold a token with the 200-second lifetime.
            f.provider.revoke(*f.session->accessToken());
            awaitTask(f.session->getJson(QStringLiteral("/auth/me")));
            // Restored before the calls under test. Otherwise the shared refresh would again hand
            // out a token within the margin, and a further refresh could follow.
            f.provider.setTokenLifetimeSeconds(3600);
        } else {
            f.provider.revoke(*f.session->accessToken());
        }
        // The near-expiry row has already refreshed once during its setup, so the check at the end
        // compares the difference: from 1 to 2 counts as one refresh.
        const int refreshesBefore = f.provider.refreshCount();
        AnswerGate gate;
        // Holding back the refresh answer keeps the refresh running while both calls are under
        // way. Without the gate the first could finish before the second needed a token, and
        // sharing would go untested.
        f.provider.setRefreshGate(&gate);

        auto first = f.session->getJson(QStringLiteral("/auth/me"));
        auto second = f.session->getJsonList(QStringLiteral("/my/organizations"));
        // Runs the event loop until the refresh request has reached the provider. Opening the gate
        // earlier would lose the overlap.
        QTRY_COMPARE(gate.waiting(), 1);
        gate.open();
        QCOMPARE(awaitTask(std::move(first)).value("name").toString(), QStringLiteral("Dev Example"));
        QCOMPARE(awaitTask(std::move(second)).size(), 2);
        QCOMPARE(f.provider.refreshCount() - refreshesBefore, 1);
    }

    // The status the caller sees is the provider's 400 from the refused refresh, not the backend's
    // 401 that led to it. A failed refresh does not sign the user out, and the refresh token stays
    // in the store.
    void refreshFailureReachesTheCallerAndKeepsTheSession()
    {
        SessionFixture f;
        f.signIn();
        f.provider.revoke(*f.session->accessToken());
        f.provider.setRefuseRefresh(true);
        const BackendRequestException error = backendErrorOf(f.session->getJson(QStringLiteral("/auth/me")));
        QCOMPARE(error.statusCode(), std::optional<int>(400));
        QVERIFY(f.session->isSignedIn());
        QVERIFY(f.credentials->value(SessionTokenStore::refreshTokenKey).has_value());
    }

    void switchingOrganizationsQuicklyKeepsTheLastChoice()
    {
        SessionFixture f;
        f.signIn();
        AnswerGate slowBeta;
        // Delays only the project list of org-b, so its answer arrives after the later choice of
        // org-c has completed.
        f.backend.setGate(QStringLiteral("/my/organizations/org-b/projects"), &slowBeta);
        f.backend.setOrganizations({ f.backend.defaultOrganizations().at(0), f.backend.defaultOrganizations().at(1),
            QJsonObject { { "id", "org-c" }, { "name", "Gamma" }, { "slug", "gamma" }, { "role", "developer" } } });
        f.backend.setProjects(
            QStringLiteral("org-c"), { QJsonObject { { "id", "p-c1" }, { "name", "C" }, { "slug", "c" } } });
        // The session still holds the organizations loaded at sign-in. This reload makes org-c
        // known to it before it is selected.
        awaitTask(f.session->refreshOrganizations());

        auto toBeta = f.session->selectOrganization(QStringLiteral("org-b"));
        // Makes sure the request for org-b is really pending at the backend before the selection
        // moves on.
        QTRY_COMPARE(slowBeta.waiting(), 1);
        awaitTask(f.session->selectOrganization(QStringLiteral("org-c")));
        QCOMPARE(projectIds(*f.session), QStringList { "p-c1" });

        // The answer for org-b now arrives late, with org-c already selected. It has to be
        // dropped, so selection and projects are checked once more.
        slowBeta.open();
        awaitTask(std::move(toBeta));
        QCOMPARE(f.session->selectedOrganizationId(), std::optional<QString>(QStringLiteral("org-c")));
        QCOMPARE(projectIds(*f.session), QStringList { "p-c1" });

        // A project reload that was under way for the old selection does not
        // overwrite the new one either.
        AnswerGate slowGamma;
        f.backend.setGate(QStringLiteral("/my/organizations/org-c/projects"), &slowGamma);
        auto reload = f.session->refreshProjectsForSelectedOrganization();
        QTRY_COMPARE(slowGamma.waiting(), 1);
        awaitTask(f.session->selectOrganization(QStringLiteral("org-a")));
        slowGamma.open();
        // The reload was overtaken by the switch to org-a, so it reports no change, and the
        // project list stays that of org-a.
        QCOMPARE(awaitTask(std::move(reload)), false);
        QCOMPARE(projectIds(*f.session), (QStringList { "p-a1", "p-a2" }));
    }

    // Selecting the current organization again is silent, and a successful switch notifies once,
    // after which the new projects are in place.
    void selectOrganizationNotifiesOnceAndKeepsSelectionOnFailure()
    {
        SessionFixture f;
        f.signIn();
        QSignalSpy changes(f.session.get(), &session::AuthSessionService::changed);
        awaitTask(f.session->selectOrganization(QStringLiteral("org-a"))); // already selected
        QCOMPARE(changes.size(), 0);
        awaitTask(f.session->selectOrganization(QStringLiteral("org-b")));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(projectIds(*f.session), QStringList { "p-b1" });

        const BackendRequestException error = backendErrorOf(f.session->selectOrganization(QStringLiteral("org-x")));
        QCOMPARE(error.message(), QStringLiteral("Organisation nicht gefunden."));
        // The failed switch adds one notification of its own. The selection has moved to org-x
        // although its projects could not be loaded, and the list still holds the project of
        // org-b, so after an error the two need not belong together.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(f.session->selectedOrganizationId(), std::optional<QString>(QStringLiteral("org-x")));
        QCOMPARE(projectIds(*f.session), QStringList { "p-b1" });
    }

    // The ids contain characters with a meaning in URLs. Unescaped, "a/b?c#d" would be split into
    // path, query and fragment, and a bare "%" could be read as the start of an escape. Dots
    // inside a longer id are harmless and stay as they are.
    void idsAreSentAsOnePathSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("slash, query and fragment")
            << "a/b?c#d" << QByteArray("/my/organizations/a%2Fb%3Fc%23d/projects");
        QTest::newRow("dots") << "a..b" << QByteArray("/my/organizations/a..b/projects");
        QTest::newRow("percent") << "100%" << QByteArray("/my/organizations/100%25/projects");
    }

    void idsAreSentAsOnePathSegment()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, target);
        SessionFixture f;
        f.signIn();
        f.backend.setProjects(id, { QJsonObject { { "id", "p-x" }, { "name", "X" }, { "slug", "x" } } });
        awaitTask(f.session->selectOrganization(id));
        // Checks both ends: the backend gets the original id back after decoding, and the raw
        // request target holds the escaped form. Comparing the id alone would not show how it was
        // sent.
        QCOMPARE(f.backend.projectRequests().constLast(), id);
        QCOMPARE(f.backend.peer().lastRequest().target, target);
        QCOMPARE(projectIds(*f.session), QStringList { "p-x" });
    }

    // Percent-encoding leaves dots alone, so an id of "." or ".." would still be a relative path
    // segment and could point the request at another resource. Such ids end in an exception, and
    // the request count of zero shows that it is raised before anything is sent.
    void idsThatWouldMoveThePathAreNotSent()
    {
        SessionFixture f;
        f.signIn();
        f.backend.peer().clearRequests();
        QVERIFY_THROWS_EXCEPTION(
            BackendRequestException, awaitTask(f.session->selectOrganization(QStringLiteral(".."))));
        QVERIFY_THROWS_EXCEPTION(
            BackendRequestException, awaitTask(f.session->updateDeveloperComputer(QStringLiteral("."), true)));
        QCOMPARE(f.backend.peer().requestCount(), 0);
    }

    void refreshSessionFollowsTheOrganizationList()
    {
        SessionFixture f;
        f.signIn();
        // Moves away from the first organization, so that the fall back to org-a below is a
        // visible change.
        awaitTask(f.session->selectOrganization(QStringLiteral("org-b")));

        // The selection is gone: the first organization takes its place.
        f.backend.setOrganizations({ f.backend.defaultOrganizations().at(0) });
        awaitTask(f.session->refreshSession());
        QCOMPARE(f.session->selectedOrganizationId(), std::optional<QString>(QStringLiteral("org-a")));
        QCOMPARE(projectIds(*f.session), (QStringList { "p-a1", "p-a2" }));

        // No organizations: no selection, no projects, still signed in.
        f.backend.setOrganizations({});
        awaitTask(f.session->refreshSession());
        QCOMPARE(f.session->selectedOrganizationId(), std::nullopt);
        QVERIFY(f.session->projects().isEmpty());
        QVERIFY(f.session->isSignedIn());
    }

    // The boolean result goes together with the changed signal: both report a difference that
    // matters to listeners, and an identical list gives false and no signal.
    void refreshProjectsReportsChanges()
    {
        SessionFixture f;
        f.signIn();
        QSignalSpy changes(f.session.get(), &session::AuthSessionService::changed);
        QCOMPARE(awaitTask(f.session->refreshProjectsForSelectedOrganization()), false);
        QCOMPARE(changes.size(), 0);

        // An icon alone changing replaces the list without a notification.
        const QJsonArray projects { QJsonObject { { "id", "p-a1" }, { "name", "Alpha One" }, { "slug", "alpha-one" },
                                        { "createdAt", "2024-03-01T10:00:00Z" }, { "iconUrl", "/icons/new.png" } },
            QJsonObject { { "id", "p-a2" }, { "name", "Alpha Two" }, { "slug", "alpha-two" } } };
        f.backend.setProjects(QStringLiteral("org-a"), projects);
        QCOMPARE(awaitTask(f.session->refreshProjectsForSelectedOrganization()), false);
        // Although the reload answered false, the new icon is already in the list. Code that
        // relies on the signal alone does not hear of it.
        QCOMPARE(f.session->projects().constFirst().iconUrl, std::optional<QString>(QStringLiteral("/icons/new.png")));
        QCOMPARE(changes.size(), 0);

        f.backend.setProjects(QStringLiteral("org-a"), { projects.at(1) });
        QCOMPARE(awaitTask(f.session->refreshProjectsForSelectedOrganization()), true);
        QCOMPARE(changes.size(), 1);

        f.backend.peer().reply("GET", "/my/organizations/org-a/projects",
            net::HttpResponse::json(500, QJsonDocument(QJsonObject { { "message", "Kaputt." } })));
        // A failed reload also counts as a change, because the error message is new. The list from
        // the last successful load stays, here just p-a2.
        QCOMPARE(awaitTask(f.session->refreshProjectsForSelectedOrganization()), true);
        QCOMPARE(f.session->errorMessage(), std::optional<QString>(QStringLiteral("Kaputt.")));
        QCOMPARE(changes.size(), 2);
        QCOMPARE(projectIds(*f.session), QStringList { "p-a2" });
    }

    void unreachableBackendAndStalledAnswers()
    {
        // The first value is the time limit for requests, cut to 300 ms so that the stalled answer
        // runs into it quickly. The second is the wait for a sign-in, which keeps its default
        // length.
        SessionFixture f(SessionFixture::Options { std::chrono::milliseconds(300), std::chrono::seconds(5) });
        f.signIn();

        // A backend that takes the request and never answers.
        AnswerGate never;
        f.backend.setGate(QStringLiteral("/my/workspaces"), &never);
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(
            session::BackendTransportError, awaitTask(f.session->getJsonList(QStringLiteral("/my/workspaces"))));
        // The bound leaves room for a slow machine above the 300 ms limit, but lies below the
        // fixture's default of 5 seconds, so it also shows that the shorter limit was applied.
        QVERIFY(clock.elapsed() < 3000);
        never.open();

        // A reload that cannot reach the backend keeps the list and says why.
        const QString backendUrl = f.backend.baseUrl();
        // Closing the listening server makes the next request fail at the connection, a different
        // path from the stalled answer above.
        f.backend.peer().server().close();
        QCOMPARE(awaitTask(f.session->refreshProjectsForSelectedOrganization()), true);
        QCOMPARE(f.session->errorMessage(),
            std::optional<QString>(QStringLiteral("Die Verbindung zum Backend unter %1 konnte nicht hergestellt "
                                                  "werden.")
                                       .arg(backendUrl)));
        QCOMPARE(projectIds(*f.session), (QStringList { "p-a1", "p-a2" }));
    }

    // The second row is the harder one. Once a new sign-in has taken place, the session is signed
    // in again, so checking only that state would let the old reload write its results into the
    // new session.
    void aSignOutWinsOverAReloadThatWasRunning_data()
    {
        QTest::addColumn<bool>("signInAgain");
        QTest::newRow("sign-out") << false;
        QTest::newRow("sign-out and a new sign-in") << true;
    }
    void aSignOutWinsOverAReloadThatWasRunning()
    {
        QFETCH(bool, signInAgain);
        SessionFixture f;
        f.signIn();
        AnswerGate organizations;
        f.backend.setGate(QStringLiteral("/my/organizations"), &organizations);
        QCoro::Task<> reload = f.session->refreshSession();
        // The reload is now waiting for its organization list, so the sign-out falls into the
        // middle of it.
        QTRY_COMPARE(organizations.waiting(), 1);

        awaitTask(f.session->logout(false));
        // Lets later organization requests through, which the new sign-in needs. The request
        // already held keeps waiting until its gate is opened.
        f.backend.setGate(QStringLiteral("/my/organizations"), nullptr);
        if (signInAgain) {
            // The new session gets an organization the old one did not have, so data left over
            // from the old reload can be told apart from the new.
            f.backend.setOrganizations(QJsonArray {
                QJsonObject { { "id", "org-c" }, { "name", "Gamma" }, { "slug", "gamma" }, { "role", "member" } } });
            f.backend.setProjects(QStringLiteral("org-c"), QJsonArray {});
            f.signIn();
            QCOMPARE(f.session->selectedOrganizationId(), std::optional<QString>(QStringLiteral("org-c")));
        }
        // Taken after the new sign-in, whose own project load is thereby excluded. Any increase
        // from here on would come from the old reload.
        const qsizetype projectLoads = f.backend.projectRequests().size();
        organizations.open();
        awaitTask(std::move(reload));

        // The old reload wrote nothing back and loaded no projects.
        QCOMPARE(f.backend.projectRequests().size(), projectLoads);
        // The loading flag must not stay set because a reload was abandoned halfway.
        QVERIFY(!f.session->isLoading());
        if (signInAgain) {
            QVERIFY(f.session->isSignedIn());
            QCOMPARE(f.session->organizations().size(), 1);
            QCOMPARE(f.session->selectedOrganizationId(), std::optional<QString>(QStringLiteral("org-c")));
        } else {
            QVERIFY(!f.session->isSignedIn());
            QVERIFY(f.session->organizations().isEmpty());
            QVERIFY(f.session->projects().isEmpty());
            QCOMPARE(f.session->selectedOrganizationId(), std::nullopt);
            QVERIFY(f.credentials->keys().isEmpty());
        }
    }

    // Here the sign-out overtakes a token refresh. The provider's answer carries new tokens, and
    // storing them after the sign-out would bring the ended session back.
    void aSignOutWinsOverATokenRefreshThatWasRunning()
    {
        SessionFixture f;
        f.signIn();
        AnswerGate refresh;
        f.provider.setRefreshGate(&refresh);
        // The revoked token earns the call a 401, which starts the refresh that the gate then
        // holds.
        f.provider.revoke(*f.session->accessToken());
        QCoro::Task<QJsonObject> call = f.session->getJson(QStringLiteral("/auth/me"));
        QTRY_COMPARE(refresh.waiting(), 1);
        awaitTask(f.session->logout(false));
        refresh.open();
        // The call may finish or be refused, as both fit a sign-out. What counts is the state
        // checked afterwards: no access token and an empty credential store.
        try {
            awaitTask(std::move(call));
        } catch (const BackendRequestException&) {
            // Signed out: the call is refused, which is fine.
        }
        QCOMPARE(f.session->accessToken(), std::nullopt);
        QVERIFY(f.credentials->keys().isEmpty());
    }

    void credentialsNeverFollowACrossOriginRedirect()
    {
        SessionFixture f;
        f.provider.setTokenLifetimeSeconds(10); // every call refreshes first
        f.signIn();
        FakeHttpPeer elsewhere;
        const QUrl stolen = elsewhere.url(QStringLiteral("/stolen"));
        // Builds a redirect with the given status that points at the second server, which records
        // whatever reaches it.
        const auto redirect = [stolen](int status) {
            net::HttpResponse response = net::HttpResponse::text(status, QString());
            response.headers.append({ "Location", stolen.toEncoded() });
            return response;
        };

        // The provider's token request with the refresh token.
        f.provider.peer().reply("POST", QUrl(f.provider.tokenUrl()).path(), redirect(307));
        QVERIFY_THROWS_EXCEPTION(
            session::BackendTransportError, awaitTask(f.session->getJson(QStringLiteral("/auth/me"))));
        // A backend call with the bearer token.
        f.provider.setTokenLifetimeSeconds(3600);
        f.storeTokens(f.provider.issueTokens());
        f.backend.peer().reply("GET", QStringLiteral("/auth/me"), redirect(302));
        awaitTask(f.session->restoreSession());
        // The redirected answer is not accepted as a user profile, so the restore ends signed out.
        QVERIFY(!f.session->isSignedIn());
        QVERIFY(!f.backend.peer().requests("GET", QStringLiteral("/auth/me")).isEmpty());

        // Gives a stray request time to arrive before the count is taken. Without the wait, zero
        // could simply mean too early.
        QTest::qWait(50);
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    void organizationForWorkspace()
    {
        SessionFixture f;
        f.signIn();
        // The entries cover uneven data: blanks around both ids, an organization id of blanks
        // only, and an entry with no ids at all, which must not disturb the search for the others.
        f.backend.setWorkspaces({ QJsonObject { { "id", "ws-0" }, { "organizationId", "org-a" } },
            QJsonObject { { "id", " ws-1 " }, { "organizationId", " org-b " } },
            QJsonObject { { "id", "ws-blank" }, { "organizationId", "  " } }, QJsonObject { { "name", "no id" } } });
        // Both ids are trimmed: "ws-1" matches " ws-1 ", and " org-b " selects org-b.
        QCOMPARE(awaitTask(f.session->selectOrganizationForWorkspaceCorvaneId(QStringLiteral("ws-1"))), true);
        QCOMPARE(f.session->selectedOrganizationId(), std::optional<QString>(QStringLiteral("org-b")));

        // A workspace without a usable organization, an unknown workspace and a blank id all give
        // false, and the selection made before stays as it was.
        QCOMPARE(awaitTask(f.session->selectOrganizationForWorkspaceCorvaneId(QStringLiteral("ws-blank"))), false);
        QCOMPARE(awaitTask(f.session->selectOrganizationForWorkspaceCorvaneId(QStringLiteral("ws-9"))), false);
        QCOMPARE(awaitTask(f.session->selectOrganizationForWorkspaceCorvaneId(QStringLiteral("  "))), false);
        QCOMPARE(f.session->selectedOrganizationId(), std::optional<QString>(QStringLiteral("org-b")));

        // A failing lookup is logged and answered false.
        QStringList errors;
        core::QbLogger::setSinkForTesting([&errors](const core::QbLogger::Record& record) {
            if (record.level == core::QbLogger::Level::error)
                errors.append(record.message);
        });
        f.backend.peer().reply("GET", "/my/workspaces", net::HttpResponse::json(500, QJsonDocument(QJsonObject {})));
        QCOMPARE(awaitTask(f.session->selectOrganizationForWorkspaceCorvaneId(QStringLiteral("ws-0"))), false);
        // The sink refers to the local list, so it is removed while that list still exists.
        core::QbLogger::setSinkForTesting({});
        QCOMPARE(errors, QStringList { "[AuthSession] selectOrganizationForWorkspaceCorvaneId failed" });
    }

    void projectsRemoteDevelopmentAndComputers()
    {
        SessionFixture f;
        f.signIn();
        f.backend.setCloneRepositories(
            QStringLiteral("p-a1"), { { "gitlabGroupPath", "acme/alpha" }, { "repositories", QJsonArray {} } });
        // The blanks around the project id are removed before the request, otherwise the
        // repositories stored for "p-a1" would not be found.
        QCOMPARE(awaitTask(f.session->fetchProjectCloneRepositories(QStringLiteral(" p-a1 "))).value("gitlabGroupPath"),
            QJsonValue("acme/alpha"));
        QCOMPARE(backendErrorOf(f.session->fetchProjectCloneRepositories(QStringLiteral("  "))).message(),
            QStringLiteral("Projekt-ID fehlt."));

        const QString establish = awaitTask(
            f.session->establishRemoteDevelopmentBrowserSession(QStringLiteral("https://c1.gateway.example.test/")));
        QVERIFY(establish.startsWith(QStringLiteral("https://gateway.example.test/establish?next=")));
        // An answer with status 200 is not enough: a URL consisting of blanks is treated as a
        // failure with its own message.
        f.backend.peer().reply("POST", "/auth/remote-development/session",
            net::HttpResponse::json(200, QJsonDocument(QJsonObject { { "establishUrl", "  " } })));
        QCOMPARE(backendErrorOf(f.session->establishRemoteDevelopmentBrowserSession(QStringLiteral("x"))).message(),
            QStringLiteral("Remote-Entwicklungs-Session konnte nicht erstellt werden."));

        const QJsonObject registration = awaitTask(f.session->registerDeveloperComputer(QStringLiteral("device-1"),
            QStringLiteral(" Dev Mac "), QStringLiteral("org-a"), QStringLiteral(" 1.2.3 ")));
        QCOMPARE(registration.value("agentToken"), QJsonValue("agent-token-1"));
        // Compared byte for byte, so the field order is fixed too, and it is not the sorted order
        // QJsonObject would write. Name and version arrive trimmed, and the organization id is not
        // part of the body.
        QCOMPARE(f.backend.peer().lastRequest().body,
            QByteArray(R"({"deviceId":"device-1","displayName":"Dev Mac","corvaneAppVersion":"1.2.3",)"
                       R"("operatingSystem":"macos"})"));
        // A blank name and a null version are left out of the body rather than sent as empty
        // strings.
        awaitTask(f.session->registerDeveloperComputer(
            QStringLiteral("device-1"), QStringLiteral("  "), QStringLiteral("org-a"), QString()));
        QCOMPARE(
            f.backend.peer().lastRequest().body, QByteArray(R"({"deviceId":"device-1","operatingSystem":"macos"})"));

        awaitTask(f.session->updateDeveloperComputer(QStringLiteral("computer-1"), true));
        const net::HttpRequest update = f.backend.peer().lastRequest();
        QCOMPARE(update.method, QByteArray("PATCH"));
        QCOMPARE(update.target, QByteArray("/my/computers/computer-1/update-computer"));
        // Parsed before comparing, so spacing does not matter, but an additional field would still
        // fail the check.
        QCOMPARE(QJsonDocument::fromJson(update.body).object(), (QJsonObject { { "remoteDevEnabled", true } }));
    }

    // A relative path is joined to the base URL whether or not it starts with a slash, an absolute
    // URL is kept apart from trimming, and blank or absent input gives an empty string.
    void mediaUrls()
    {
        SessionFixture f;
        const QString base = f.backend.baseUrl();
        QCOMPARE(f.session->resolveBackendMediaUrl(QStringLiteral("/media/a.png")), base + "/media/a.png");
        QCOMPARE(f.session->resolveBackendMediaUrl(QStringLiteral(" media/a.png ")), base + "/media/a.png");
        QCOMPARE(f.session->resolveBackendMediaUrl(QStringLiteral(" https://cdn.example.test/a.png ")),
            QStringLiteral("https://cdn.example.test/a.png"));
        QCOMPARE(f.session->resolveBackendMediaUrl(QStringLiteral("   ")), QString());
        QCOMPARE(f.session->resolveBackendMediaUrl(std::nullopt), QString());

        // A base URL ending in "/" joins with exactly one "/".
        core::BuildSettings settings = core::BuildSettings::compiled();
        settings.setApiBaseUrl(QStringLiteral("https://api.example.test/"));
        // Takes the place of the override the fixture installed. The fixture's destructor clears
        // it, so it does not reach later tests.
        core::BuildSettings::overrideForTesting(settings);
        SessionFixture::Options options;
        platform::MemoryPreferenceStore preferences;
        // A second service is built after the new override is in place. It needs no browser, as
        // only URLs are resolved, and the options object merely supplies the default time limits.
        session::AuthSessionService other({ &preferences, std::make_shared<core::MemoryCredentialStore>(), nullptr,
            options.requestTimeLimit, options.signInWait });
        QCOMPARE(
            other.resolveBackendMediaUrl(QStringLiteral("/a.png")), QStringLiteral("https://api.example.test/a.png"));
        QCOMPARE(
            other.resolveBackendMediaUrl(QStringLiteral("a.png")), QStringLiteral("https://api.example.test/a.png"));
    }
};

CORVANE_TEST_MAIN(TestAuthSessionBackend)
#include "tst_auth_session_backend.moc"
