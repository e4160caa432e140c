/*
 * Checks how a developer computer gets its device id, registers with the backend, keeps the
 * registration, registers again when the backend has forgotten it, and reports by heartbeat. Most
 * tests build a ComputerFixture, whose fake backend answers the requests and records them for
 * comparison afterwards. A registration is spread over two stores, the agent token in the
 * credentials and the id and host name in the preferences, and several tests check that the parts
 * still belong together. Log records are collected for each test, so that they can be counted and
 * searched for the token.
 */
#include "fakes/http/answer_gate.h"
#include "session/session_fixture.h"
#include "support/await_task.h"
#include "support/condition_wait.h"
#include "support/test_environment.h"

#include "core/app_exception.h"
#include "core/app_version_info.h"
#include "core/json_format_error.h"
#include "core/qb_logger.h"
#include "core/secure_store/secure_store_exception.h"
#include "remote/computer/developer_computer_registration_store.h"
#include "remote/computer/developer_computer_service.h"
#include "remote/config/remote_development_config_service.h"
#include "session/backend_request_exception.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QtTest>

#include <memory>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;
using core::QbLogger;
using net::HttpRequest;
using net::HttpResponse;
using remote::DeveloperComputerRegistration;
using remote::DeveloperComputerRegistrationStore;
using remote::DeveloperComputerService;

namespace {

// Has to equal the token that the session fixture's backend issues on registration, since the
// tests compare the two. It is also the text that verifyTokenKeptSecret() searches for.
const QString kToken = QStringLiteral("agent-token-1");

HttpResponse jsonAnswer(int status, const QJsonObject& object)
{
    return HttpResponse::json(status, QJsonDocument(object));
}

// The computer service on a signed-in session against the fake backend,
// whose heartbeat endpoint records and answers 200 (or what the test sets).
struct ComputerFixture {
    // Signs in first, so an organization is selected when a test starts. With the default interval
    // of 30 s no periodic beat falls due in a short test, and the recorded heartbeats are the ones
    // the test caused directly.
    explicit ComputerFixture(
        std::chrono::milliseconds heartbeatInterval = 30s, std::chrono::milliseconds heartbeatTimeLimit = 5s)
    {
        session.signIn();
        // The handler captures this and appends to the fixture's own list, so the fixture must
        // stay in place as long as requests can arrive.
        session.backend.peer().routePrefix(
            "POST", QStringLiteral("/computer-agent/"), [this](HttpRequest request) -> QCoro::Task<HttpResponse> {
                heartbeats.append(request);
                // Read when a request arrives, not when the route is set, so a test can still
                // change the answer after construction.
                co_return heartbeatAnswer;
            });
        computer = std::make_unique<DeveloperComputerService>(DeveloperComputerService::Dependencies {
            session.session.get(), &session.preferences, session.credentials, heartbeatInterval, heartbeatTimeLimit });
    }

    // Update requests answer 404 "Computer nicht gefunden" for this id.
    void forgetComputer(const QString& id)
    {
        session.backend.peer().routePrefix(
            "PATCH", QStringLiteral("/my/computers/"), [this, id](HttpRequest request) -> QCoro::Task<HttpResponse> {
                updates.append(request);
                // Other ids are accepted, which lets a repeated update with a new id succeed. The
                // id is searched for in the whole path, so it must not occur in the fixed parts,
                // such as "computers".
                if (request.path.contains(id))
                    co_return jsonAnswer(404, { { "message", "Computer nicht gefunden" } });
                co_return jsonAnswer(200, { { "ok", true } });
            });
    }

    // Compares only the end of the path, because the organization id stands in the middle;
    // registrations for different organizations are counted together.
    int registrations()
    {
        int count = 0;
        for (const HttpRequest& request : session.backend.peer().requests())
            count += request.path.endsWith(QLatin1String("/computers/register")) ? 1 : 0;
        return count;
    }

    // Declared before the service, which holds pointers into it. Members are destroyed in reverse
    // order, so the service goes first.
    SessionFixture session;
    std::unique_ptr<DeveloperComputerService> computer;
    // Holds single reports and periodic beats alike, in order of arrival.
    QList<HttpRequest> heartbeats;
    // Filled only after forgetComputer() has set the route that records updates.
    QList<HttpRequest> updates;
    HttpResponse heartbeatAnswer = jsonAnswer(200, { { "ok", true } });
};

// Host names and overview URL stay empty; id and token are enough for the updates and heartbeats
// tested here.
DeveloperComputerRegistration registrationWith(const QString& id, const QString& token = kToken)
{
    DeveloperComputerRegistration registration;
    registration.id = id;
    registration.agentToken = token;
    return registration;
}

} // namespace

// The app version and the log sink are set through static functions and not per service, so the
// set-up slots below arrange them for all tests.
class TestDeveloperComputerService : public QObject {
    Q_OBJECT

    QList<QbLogger::Record> m_records;

    // No log record and no preference holds the agent token.
    void verifyTokenKeptSecret(SessionFixture& session)
    {
        // A failing QVERIFY2 returns from this helper only. The calling test is marked as failed
        // but runs on.
        for (const QbLogger::Record& record : m_records) {
            QVERIFY2(!record.message.contains(kToken), qPrintable(record.message));
            QVERIFY2(!record.errorText.contains(kToken), qPrintable(record.errorText));
        }
        // The credentials are left out of the search, being the one store where the token belongs.
        for (const QString& key : session.preferences.keys())
            QVERIFY2(!session.preferences.value(key).value_or(QString()).contains(kToken), qPrintable(key));
    }

private Q_SLOTS:
    // Requests carry these two values joined as 1.8.2-57, which the tests for registration and
    // heartbeat expect literally.
    void initTestCase()
    {
        core::AppVersionInfo::resetForTesting();
        core::AppVersionInfo::initialize(QStringLiteral("1.8.2"), QStringLiteral("57"));
    }
    // Qt Test calls this before each test function and each data row, so a count of m_records
    // refers to a single row.
    void init()
    {
        m_records.clear();
        QbLogger::setSinkForTesting([this](const QbLogger::Record& record) { m_records.append(record); });
    }
    // The sink captures this object, so it is taken away after each test, a failed one included,
    // and cannot be called once the object is gone.
    void cleanup() { QbLogger::setSinkForTesting({}); }

    void makesAStableDeviceId()
    {
        ComputerFixture f;
        const QString first = awaitTask(f.computer->deviceId());
        // The 4 opening the third group is the UUID version, and 8, 9, a or b opening the fourth
        // is the standard variant. The suffix after the UUID is part of the id.
        static const QRegularExpression uuid4(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}-local-client$"));
        QVERIFY2(uuid4.match(first).hasMatch(), qPrintable(first));
        QCOMPARE(f.session.preferences.value(DeveloperComputerService::deviceIdKey), first);
        // The first call stored the id, so the second must read it back and not make another.
        QCOMPARE(awaitTask(f.computer->deviceId()), first);

        // An id already stored wins over a new one and is trimmed when read: " kept-id " becomes
        // "kept-id".
        f.session.preferences.setValue(DeveloperComputerService::deviceIdKey, QStringLiteral(" kept-id "));
        QCOMPARE(awaitTask(f.computer->deviceId()), QStringLiteral("kept-id"));
    }

    void readsTheRegistrationReply_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        // The order is id, token, random host name, public host name, overview URL, as
        // readsTheRegistrationReply() gathers them.
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("full") << QJsonObject { { "agentToken", "t" },
            { "computer",
                QJsonObject { { "id", "c1" }, { "publicHostname", "h" }, { "overviewUrl", "https://o/" },
                    { "randomHostname", "r" } } } }
                              << QStringList { "c1", "t", "r", "h", "https://o/" };
        // A missing computer is no error: the token is kept and the other fields stay empty.
        QTest::newRow("no computer") << QJsonObject { { "agentToken", "t" } } << QStringList { "", "t", "", "", "" };
        // Without an overviewUrl the address is made from the public host name, here
        // h.example.test. The id keeps its blanks, since parsing does not trim; that happens when
        // a stored registration is loaded.
        QTest::newRow("overview from the host name")
            << QJsonObject { { "computer", QJsonObject { { "id", " c1 " }, { "publicHostname", "h.example.test" } } } }
            << QStringList { " c1 ", "", "", "h.example.test", "https://h.example.test/" };
        // An explicit null counts as a missing computer, unlike the wrong kinds refused below.
        QTest::newRow("null computer") << QJsonObject { { "computer", QJsonValue::Null } }
                                       << QStringList { "", "", "", "", "" };
    }
    void readsTheRegistrationReply()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, fields);
        const DeveloperComputerRegistration registration = remote::parseDeveloperComputerRegistration(reply);
        QCOMPARE((QStringList { registration.id, registration.agentToken, registration.randomHostname,
                     registration.publicHostname, registration.overviewUrl }),
            fields);
    }

    // QJsonValue::toString() gives an empty text for a number or boolean, which would make a
    // malformed reply look like one with the field missing. These rows demand an exception
    // instead.
    void refusesARegistrationReplyOfTheWrongKind_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::newRow("computer as text") << QJsonObject { { "computer", "c1" } };
        QTest::newRow("id as number") << QJsonObject { { "computer", QJsonObject { { "id", 5 } } } };
        QTest::newRow("token as boolean") << QJsonObject { { "agentToken", true } };
    }
    void refusesARegistrationReplyOfTheWrongKind()
    {
        QFETCH(QJsonObject, reply);
        QVERIFY_THROWS_EXCEPTION(core::JsonFormatError, remote::parseDeveloperComputerRegistration(reply));
    }

    void registersAndKeepsTheRegistration()
    {
        ComputerFixture f;
        // The blank display name falls back to the machine's host name, and the organization id is
        // trimmed before it enters the path: " org-b " becomes org-b.
        const DeveloperComputerRegistration registration
            = awaitTask(f.computer->ensureRegistered(QStringLiteral("  "), QStringLiteral(" org-b ")));
        QCOMPARE(registration.id, QStringLiteral("computer-1"));
        QCOMPARE(registration.agentToken, kToken);
        QCOMPARE(registration.overviewUrl, QStringLiteral("https://c1.gateway.example.test/"));

        const HttpRequest request = f.session.backend.peer().lastRequest();
        QCOMPARE(request.path, QStringLiteral("/my/organizations/org-b/computers/register"));
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(body.value("displayName").toString(), QSysInfo::machineHostName());
        // Asking again must give the id that was sent, which shows that registering uses the
        // stored device id and not a passing one.
        QCOMPARE(body.value("deviceId").toString(), awaitTask(f.computer->deviceId()));
        QCOMPARE(body.value("corvaneAppVersion").toString(), QStringLiteral("1.8.2-57"));

        // The reply is divided here: the token goes to the credentials, id and host name to the
        // preferences.
        QCOMPARE(f.session.credentials->value(DeveloperComputerRegistrationStore::agentTokenKey), kToken);
        QCOMPARE(f.session.preferences.value(DeveloperComputerRegistrationStore::idKey), QStringLiteral("computer-1"));
        QCOMPARE(f.session.preferences.value(remote::RemoteDevelopmentConfigService::publicHostnameKey),
            QStringLiteral("c1.gateway.example.test"));
        // Loading has to join the parts from both stores into a value equal to the one
        // registration returned, overview URL included.
        QCOMPARE(awaitTask(f.computer->loadRegistration()), registration);

        // Without a given organization the selected one is used.
        awaitTask(f.computer->ensureRegistered(QStringLiteral("Dev Mac"), QString()));
        // The optional may be dereferenced because the fixture has signed in and so has an
        // organization selected.
        QCOMPARE(f.session.backend.peer().lastRequest().path,
            QStringLiteral("/my/organizations/%1/computers/register")
                .arg(*f.session.session->selectedOrganizationId()));
        verifyTokenKeptSecret(f.session);
    }

    void needsAnOrganization()
    {
        SessionFixture session; // not signed in: no organization selected
        DeveloperComputerService computer({ session.session.get(), &session.preferences, session.credentials });
        try {
            // A blank organization id counts as none given, and there is no selected one to fall
            // back on, so the call fails with a StateError.
            awaitTask(computer.ensureRegistered(QString(), QStringLiteral("  ")));
            QFAIL("registered without an organization");
        } catch (const core::StateError& error) {
            QCOMPARE(error.message(), QStringLiteral("Keine Organisation ausgewählt."));
            // The error does not come from the backend, so the formatter passes its text on
            // unchanged.
            QCOMPARE(DeveloperComputerService::formatRemoteDevBackendError(error), error.message());
        }
    }

    void aReplyWithoutComputerLoadsAsNone()
    {
        ComputerFixture f;
        // The session fixture already answers registrations; the test relies on this later route
        // taking precedence over that one.
        f.session.backend.peer().routePrefix(
            "POST", QStringLiteral("/my/organizations/"), [](HttpRequest) -> QCoro::Task<HttpResponse> {
                co_return jsonAnswer(201, { { "agentToken", "t" } });
            });
        const DeveloperComputerRegistration registration
            = awaitTask(f.computer->ensureRegistered(QString(), QStringLiteral("org-a")));
        // The caller receives the parsed reply with an empty id and no exception. Loading needs an
        // id as well as a token, so the same reply counts as no registration.
        QVERIFY(registration.id.isEmpty());
        QCOMPARE(awaitTask(f.computer->loadRegistration()), std::nullopt);
    }

    // A failing secure store leaves the earlier registration whole: its id
    // never meets the new token or the new id the old token.
    void aFailingSecureStoreKeepsTheEarlierRegistration()
    {
        ComputerFixture f;
        const DeveloperComputerRegistration first
            = awaitTask(f.computer->ensureRegistered(QString(), QStringLiteral("org-a")));
        // The second reply changes both id and token, so a save broken off between the two stores
        // would show up as a mixed pair in whichever order they are written.
        f.session.backend.peer().routePrefix(
            "POST", QStringLiteral("/my/organizations/"), [](HttpRequest) -> QCoro::Task<HttpResponse> {
                co_return jsonAnswer(
                    201, { { "agentToken", "token-2" }, { "computer", QJsonObject { { "id", "c2" } } } });
            });
        f.session.credentials->setUnavailable(true);
        QVERIFY_THROWS_EXCEPTION(
            core::SecureStoreException, awaitTask(f.computer->ensureRegistered(QString(), QStringLiteral("org-a"))));
        // The token is read from this store, so it has to work again before the earlier
        // registration can be loaded.
        f.session.credentials->setUnavailable(false);
        QCOMPARE(awaitTask(f.computer->loadRegistration()), first);
    }

    // Starts with the token in the preferences alone. Loading does more than read: it has to
    // return the token, put it into the credentials and remove it from the preferences.
    void movesALegacyTokenIntoTheSecureStore()
    {
        ComputerFixture f;
        platform::PreferenceStore& preferences = f.session.preferences;
        preferences.setValue(DeveloperComputerRegistrationStore::idKey, QStringLiteral(" c-old "));
        preferences.setValue(DeveloperComputerRegistrationStore::agentTokenKey, kToken);
        preferences.setValue(remote::RemoteDevelopmentConfigService::publicHostnameKey, QStringLiteral("old.test"));

        const std::optional<DeveloperComputerRegistration> loaded = awaitTask(f.computer->loadRegistration());
        QVERIFY(loaded);
        QCOMPARE(loaded->id, QStringLiteral("c-old"));
        QCOMPARE(loaded->agentToken, kToken);
        // No overview URL was stored by this test, so it has to be derived from the host name
        // old.test.
        QCOMPARE(loaded->overviewUrl, QStringLiteral("https://old.test/"));
        QCOMPARE(f.session.credentials->value(DeveloperComputerRegistrationStore::agentTokenKey), kToken);
        QVERIFY(!preferences.contains(DeveloperComputerRegistrationStore::agentTokenKey));
        verifyTokenKeptSecret(f.session);

        // Without a token anywhere there is no registration.
        f.session.credentials->setValue(DeveloperComputerRegistrationStore::agentTokenKey, QStringLiteral("  "));
        // Two blanks count as no token, and the preference that could have replaced it was removed
        // by the move, so the stored id alone makes no registration.
        QCOMPARE(awaitTask(f.computer->loadRegistration()), std::nullopt);
    }

    // The backend no longer knows the computer: one registration, two
    // updates, and the heartbeat carries the new id.
    void registersAgainWhenTheComputerIsUnknown()
    {
        ComputerFixture f;
        f.forgetComputer(QStringLiteral("stale-1"));
        awaitTask(f.computer->markRemoteDevEnabled(true, QStringLiteral("org-a"), registrationWith("stale-1")));

        // The registration caused by the 404 yields computer-1, the id that the fixture's backend
        // issues.
        QCOMPARE(f.registrations(), 1);
        // The first update meets the 404 under the old id, the second repeats it under the new
        // one.
        QCOMPARE(f.updates.size(), 2);
        QCOMPARE(f.updates.at(0).path, QStringLiteral("/my/computers/stale-1/update-computer"));
        QCOMPARE(f.updates.at(1).path, QStringLiteral("/my/computers/computer-1/update-computer"));
        // Switching on sends one beat directly. It goes out after the repeated update, so stale-1
        // never appears in a heartbeat path.
        QCOMPARE(f.heartbeats.size(), 1);
        QCOMPARE(f.heartbeats.at(0).path, QStringLiteral("/computer-agent/computer-1/heartbeat"));
        QVERIFY(f.computer->isHeartbeatRunning());
        // The new registration must be stored as well, or the next load would not find computer-1.
        QCOMPARE(awaitTask(f.computer->loadRegistration())->id, QStringLiteral("computer-1"));
        verifyTokenKeptSecret(f.session);
    }

    // Registering again needs an organization, and here the given one is blank and none is
    // selected. The caller must then see the backend's 404, not an error about the missing
    // organization.
    void anUnknownComputerWithoutOrganizationReachesTheCaller()
    {
        SessionFixture session; // not signed in: no organization selected
        QList<HttpRequest> heartbeats;
        session.backend.peer().routePrefix(
            "PATCH", QStringLiteral("/my/computers/"), [](HttpRequest) -> QCoro::Task<HttpResponse> {
                co_return jsonAnswer(404, { { "message", "Computer nicht gefunden" } });
            });
        session.backend.peer().routePrefix("POST", QStringLiteral("/computer-agent/"),
            [&heartbeats](HttpRequest request) -> QCoro::Task<HttpResponse> {
                heartbeats.append(request);
                co_return jsonAnswer(200, {});
            });
        DeveloperComputerService computer({ session.session.get(), &session.preferences, session.credentials });
        try {
            awaitTask(computer.markRemoteDevEnabled(true, QStringLiteral("  "), registrationWith("stale-1")));
            QFAIL("the update succeeded");
        } catch (const session::BackendRequestException& error) {
            QCOMPARE(error.statusCode(), 404);
            // The formatter turns the 404 into the message about a stale registration, in place of
            // the backend's own text.
            QCOMPARE(DeveloperComputerService::formatRemoteDevBackendError(error),
                DeveloperComputerService::staleRegistrationMessage);
        }
        // The heartbeat depends on a successful update, so after the failure nothing is running
        // and nothing was sent.
        QVERIFY(!computer.isHeartbeatRunning());
        QCOMPARE(heartbeats.size(), 0);
        QCOMPARE(session.backend.peer()
                     .requests("POST", QStringLiteral("/my/organizations/org-a/computers/register"))
                     .size(),
            0);
    }

    void switchingOffStopsTheHeartbeatAndReportsOnce()
    {
        ComputerFixture f;
        // No update path contains "none", so the call serves only to have updates accepted with
        // 200.
        f.forgetComputer(QStringLiteral("none"));
        awaitTask(f.computer->markRemoteDevEnabled(true, std::nullopt, registrationWith("computer-1")));
        QVERIFY(f.computer->isHeartbeatRunning());
        awaitTask(f.computer->markRemoteDevEnabled(false, std::nullopt, registrationWith("computer-1")));
        QVERIFY(!f.computer->isHeartbeatRunning());
        // One beat for each switch: the first reports on, the second reports off, although the
        // periodic heartbeat has stopped by then.
        QCOMPARE(f.heartbeats.size(), 2);
        // A missing key would give an undefined value, which differs from false, so the beat has
        // to state the switch-off expressly.
        QCOMPARE(
            QJsonDocument::fromJson(f.heartbeats.at(1).body).object().value("remoteDevEnabled"), QJsonValue(false));
    }

    void sendsTheHeartbeatWithTheTokenInTheBodyOnly()
    {
        ComputerFixture f;
        awaitTask(f.computer->reportHeartbeat(registrationWith("computer-1"), true));
        QCOMPARE(f.heartbeats.size(), 1);
        const HttpRequest heartbeat = f.heartbeats.at(0);
        QCOMPARE(heartbeat.method, QByteArray("POST"));
        QCOMPARE(heartbeat.target, QByteArray("/computer-agent/computer-1/heartbeat"));
        QCOMPARE(heartbeat.header("content-type"), QByteArray("application/json"));
        // The fixture is signed in, yet the session adds no authorization header: the agent token
        // in the body is what the beat carries.
        QVERIFY(heartbeat.header("authorization").isEmpty());
        // Compared byte by byte, so the order of the keys counts. It is not alphabetical, the
        // order in which a QJsonObject would be written out.
        QCOMPARE(heartbeat.body,
            QByteArray("{\"agentToken\":\"agent-token-1\",\"version\":\"1.8.2-57\",\"remoteDevEnabled\":true,"
                       "\"operatingSystem\":\"macos\"}"));
    }

    // The errors column counts log records, the requests column the beats that reached the
    // backend.
    void heartbeatFailuresAreOnlyLogged_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QByteArray>("target");
        // A status of 500 is still an answer, so the beat counts as delivered and nothing is
        // logged.
        QTest::newRow("status 500") << "computer-1" << 500 << 0 << 1
                                    << QByteArray("/computer-agent/computer-1/heartbeat");
        // As a path segment, ".." would cancel the one before it and turn
        // /computer-agent/../heartbeat into /heartbeat. Such an id is turned down before sending:
        // one log record, no request.
        QTest::newRow("id that changes the path") << ".." << 200 << 1 << 0 << QByteArray();
        // Slashes are percent-encoded, so the id remains a single segment and its dots have no
        // effect: a/../b becomes a%2F..%2Fb.
        QTest::newRow("slash in the id") << "a/../b" << 200 << 0 << 1
                                         << QByteArray("/computer-agent/a%2F..%2Fb/heartbeat");
    }
    void heartbeatFailuresAreOnlyLogged()
    {
        QFETCH(QString, id);
        QFETCH(int, status);
        ComputerFixture f;
        f.heartbeatAnswer = jsonAnswer(status, { { "message", "kaputt" } });
        // There is no try block: an exception from the beat would end the test as a failure.
        awaitTask(f.computer->reportHeartbeat(registrationWith(id), true));
        QTEST(int(m_records.size()), "errors");
        QTEST(int(f.heartbeats.size()), "requests");
        // In the row without a request the loop does not run, so the empty target there is only a
        // filler.
        for (const HttpRequest& heartbeat : f.heartbeats)
            QTEST(heartbeat.target, "target");
        for (const QbLogger::Record& record : m_records)
            QCOMPARE(record.message, QStringLiteral("[DeveloperComputer] heartbeat failed"));
        verifyTokenKeptSecret(f.session);
    }

    // A backend that does not answer: the heartbeat gives up after its time
    // limit, logs, and does not raise.
    void aSilentBackendEndsTheHeartbeat()
    {
        // The beat may take 150 ms while awaitTask waits up to 3 s, so the beat's own limit must
        // be what ends it.
        ComputerFixture f(30s, 150ms);
        AnswerGate gate;
        f.session.backend.peer().routePrefix(
            "POST", QStringLiteral("/computer-agent/"), [&gate](HttpRequest) -> QCoro::Task<HttpResponse> {
                co_await gate.wait();
                co_return jsonAnswer(200, {});
            });
        awaitTask(f.computer->reportHeartbeat(registrationWith("computer-1"), true), 3s);
        QCOMPARE(m_records.size(), 1);
        QCOMPARE(m_records.at(0).message, QStringLiteral("[DeveloperComputer] heartbeat failed"));
        verifyTokenKeptSecret(f.session);
        // The handler is still suspended on the gate, a local object it refers to. Opening the
        // gate and running the event loop for 50 ms lets the handler finish before the gate is
        // destroyed.
        gate.open();
        QTest::qWait(50);
    }

    // The first beat comes one interval after the start, not at once. After
    // the stop, the beats that had started arrive, and no further one starts.
    void beatsPeriodicallyUntilStopped()
    {
        constexpr std::chrono::milliseconds interval(80);
        ComputerFixture f(interval);
        QSignalSpy beats(f.computer.get(), &DeveloperComputerService::periodicHeartbeatStarted);
        QElapsedTimer clock;
        // Minus one means no beat so far; 0 could be a real reading of the clock.
        qint64 firstBeatAt = -1;
        connect(f.computer.get(), &DeveloperComputerService::periodicHeartbeatStarted, this, [&] {
            if (firstBeatAt < 0)
                firstBeatAt = clock.elapsed();
        });
        // Started ahead of the heartbeat, so the measured time includes the whole interval.
        clock.start();
        f.computer->startPeriodicHeartbeat(registrationWith("computer-1"));
        QTRY_VERIFY(beats.size() >= 2);
        // Half the interval is 40 ms. That allows for a timer firing slightly early, while a beat
        // sent at once would read close to 0 and fail.
        QVERIFY(firstBeatAt >= interval.count() / 2); // a bound below: load only makes it later

        f.computer->stopPeriodicHeartbeat();
        // Read straight after the stop, before the event loop runs again, so this is the final
        // number of beats if stopping works.
        const qsizetype started = beats.size();
        // The signal marks the start of a beat and its request arrives later, so the ones under
        // way are waited for.
        QTRY_COMPARE(f.heartbeats.size(), started);
        // Three intervals, 240 ms, give a timer that was still running time to show itself.
        QTest::qWait(int(3 * interval.count()));
        QCOMPARE(beats.size(), started);
        QCOMPARE(f.heartbeats.size(), started);
    }

    // The stale message can be reached in two ways, by status or by text; the other rows keep the
    // message they were given.
    void formatsBackendErrors_data()
    {
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        const QString stale = DeveloperComputerService::staleRegistrationMessage;
        // The status decides here, since the text says nothing about a computer.
        QTest::newRow("404") << std::optional<int>(404) << "Nicht da" << stale;
        // The status is 400, so the text has to be what identifies the unknown computer.
        QTest::newRow("message") << std::optional<int>(400) << "Computer nicht gefunden." << stale;
        QTest::newRow("403") << std::optional<int>(403) << "Kein Zugriff."
                             << "Kein Zugriff.";
        // An error may come without a status, as when no answer arrived; the formatter must cope
        // with the empty optional.
        QTest::newRow("no status") << std::optional<int>() << "Keine Verbindung."
                                   << "Keine Verbindung.";
    }
    void formatsBackendErrors()
    {
        QFETCH(std::optional<int>, status);
        QFETCH(QString, message);
        QTEST(DeveloperComputerService::formatRemoteDevBackendError(session::BackendRequestException(message, status)),
            "shown");
        // Exceptions of other types are shown with the text of what().
        QCOMPARE(DeveloperComputerService::formatRemoteDevBackendError(std::runtime_error("socket closed")),
            QStringLiteral("socket closed"));
    }
};

CORVANE_TEST_MAIN(TestDeveloperComputerService)

#include "tst_developer_computer_service.moc"
