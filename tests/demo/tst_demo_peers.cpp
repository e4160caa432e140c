// corvane-demo-peers as the run script starts it: a program of its own that
// serves the scenario file and completes a sign-in through its sign-in page,
// driven by the browser stand-in; the files of a workspace run, the agent's
// configuration and the gateway tunnel; scenario files it refuses.

#include "fakes/backend/fake_browser.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/build_settings.h"
#include "core/secure_store/memory_credential_store.h"
#include "core/signal_wait.h"
#include "session/auth_session_service.h"
#include "workspace/models/project_clone_repositories_payload.h"

#include "platform/plugins/memory_preference_store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;

namespace {

// Both macros come from the build and must expand to string literals, since QStringLiteral accepts
// nothing else.
const QString kProgram = QStringLiteral(CORVANE_DEMO_PEERS_PROGRAM);
const QString kScenario = QStringLiteral(CORVANE_DEMO_SCENARIO_FILE);

// The program on ports the system assigns, stopped when this goes away.
class PeersProcess final {
public:
    // Returns before the program is listening; call waitUntilReady() before asking for an address.
    explicit PeersProcess(const QStringList& arguments) { m_process.start(kProgram, arguments); }

    // Asks the program to end and gives it five seconds. If it is still running after that, the
    // destructor of QProcess kills it.
    ~PeersProcess()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    // Reads up to the line that names the addresses; false when the program
    // ended first.
    bool waitUntilReady()
    {
        // Output can arrive in pieces, so it is collected and searched as a whole. Twenty seconds
        // without new output also end the wait with false.
        while (!m_log.contains("ready:")) {
            if (!m_process.waitForReadyRead(20000))
                return false;
            m_log += m_process.readAllStandardOutput();
        }
        const QString line = QString::fromUtf8(m_log.mid(m_log.indexOf("ready:")).split('\n').constFirst());
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 1; i + 1 < words.size(); i += 2)
            m_addresses.insert(words.at(i), words.at(i + 1));
        return true;
    }

    // Gives an empty string for an unknown peer, and for each peer before waitUntilReady() has
    // succeeded.
    QString address(const QString& peer) const { return m_addresses.value(peer); }
    // Returns the output since the program started, not just the new part. A line the program has
    // just written may still be on its way, so a check for one may have to be repeated.
    QString log()
    {
        m_log += m_process.readAllStandardOutput();
        return QString::fromUtf8(m_log);
    }

private:
    QProcess m_process;
    QByteArray m_log;
    QHash<QString, QString> m_addresses;
};

// The status stays 0 when no HTTP answer came, and the body is empty when the answer isn't a JSON
// object.
struct Answer {
    int status = 0;
    QJsonObject body;
};

// The parameters are taken by value because the coroutine goes on after the caller's temporaries
// are gone. The network manager lives in the coroutine too and so lasts until the reply has ended.
QCoro::Task<Answer> request(
    QByteArray method, QUrl url, QList<QPair<QByteArray, QByteArray>> headers, QJsonObject body = {})
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // A GET drops the body; other methods send it as JSON, even when it is empty.
    QNetworkReply* reply = method == "GET"
        ? network.get(request)
        : network.sendCustomRequest(request, method, QJsonDocument(body).toJson(QJsonDocument::Compact));
    co_await corvane::core::waitForReplyEnd(reply);
    // Status and body are copied out here, before the reply is deleted. An error such as 401 or
    // 404 is an ordinary answer to the tests, not an exception.
    Answer answer { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
        QJsonDocument::fromJson(reply->readAll()).object() };
    delete reply;
    co_return answer;
}

// Blocks until the answer is there. That can't hold up the peers, because they run in a process of
// their own.
Answer get(const QString& url, QList<QPair<QByteArray, QByteArray>> headers = {})
{
    return awaitTask(request("GET", QUrl(url), std::move(headers)));
}

// A session of the app pointed at the demo's backend, with the browser
// stand-in as its URL launcher.
struct DemoSession {
    explicit DemoSession(const QString& backendUrl)
    {
        // The override has to be in place before the service is created, so that the service finds
        // the demo's address. Starting from the compiled settings leaves the others as built.
        core::BuildSettings settings = core::BuildSettings::compiled();
        settings.setApiBaseUrl(backendUrl);
        core::BuildSettings::overrideForTesting(settings);
        session = std::make_unique<session::AuthSessionService>(
            session::AuthSessionService::Dependencies { &preferences, credentials, &browser, 5s, 30s });
    }

    ~DemoSession()
    {
        // A visit of the browser may still be under way when a test ends, so it gets up to five
        // seconds to finish. The result is ignored, because a destructor has no way to fail the
        // test. The session then goes before the override it was created under.
        [[maybe_unused]] const bool idle = QTest::qWaitFor([this] { return browser.isIdle(); }, 5000);
        session.reset();
        core::BuildSettings::overrideForTesting(std::nullopt);
    }

    // The service holds plain pointers to the preferences and the browser, so both are declared
    // before it and outlive it.
    platform::MemoryPreferenceStore preferences;
    std::shared_ptr<core::MemoryCredentialStore> credentials = std::make_shared<core::MemoryCredentialStore>();
    FakeBrowser browser;
    std::unique_ptr<session::AuthSessionService> session;
};

// Works for any list whose records have a name. The order is kept, so comparing the result also
// checks the order in which the backend sent the records.
QStringList namesOf(const auto& records)
{
    QStringList names;
    for (const auto& record : records)
        names.append(record.name);
    return names;
}

} // namespace

class TestDemoPeers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void servesTheScenarioAndCompletesASignIn()
    {
        PeersProcess peers({ "--base-port", "0", "--scenario", kScenario });
        QVERIFY(peers.waitUntilReady());
        DemoSession demo(peers.address("backend"));

        // The provider shows its sign-in page first; the sign-in waits.
        QCoro::Task<bool> signIn = demo.session->startSignIn();
        // The sign-in is already running and is not awaited yet; this check turns the event loop
        // until the browser has loaded the first page.
        QTRY_COMPARE(demo.browser.visits().size(), 1);
        const FakeBrowser::Visit page = demo.browser.visits().constFirst();
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("Sign in as Lena Berger"));
        QVERIFY(page.body.contains("name=\"consent\" value=\"approve\""));
        // The page alone must not finish the sign-in, as no code has come back to the app yet.
        QVERIFY(demo.session->isLoading());

        // Its button repeats the request with the consent, which sends the
        // browser back to the app with the code.
        demo.browser.launch(QUrl(demo.browser.openedUrls().constFirst().toString() + "&consent=approve"));
        // The task can't be copied, so it is moved into the wait.
        QVERIFY(awaitTask(std::move(signIn)));
        QCOMPARE(demo.session->user()->name, QStringLiteral("Lena Berger"));
        QCOMPARE(namesOf(demo.session->organizations()), QStringList({ "Nordlicht Software", "Hafenblick Labs" }));
        // The count sent with the organization has to agree with the three projects listed next.
        QCOMPARE(demo.session->organizations().constFirst().projectCount, 3);
        QCOMPARE(namesOf(demo.session->projects()), QStringList({ "Kundenportal", "Zähler-App", "Netzkarte" }));
        // Selecting the other organization replaces the project list, so the names checked next
        // are those of its two projects alone.
        awaitTask(demo.session->selectOrganization("org-hafenblick"));
        QCOMPARE(namesOf(demo.session->projects()), QStringList({ "Ladeplan", "Wetterdienst" }));
        const auto payload = workspace::ProjectCloneRepositoriesPayload::fromJson(
            awaitTask(demo.session->fetchProjectCloneRepositories("p-ladeplan")));
        QCOMPARE(payload.gitlabGroupPath(), QStringLiteral("hafenblick/ladeplan"));
        QCOMPARE(payload.repositories().size(), 2);

        // The homepage's manifests, with the peers' addresses filled in.
        QCOMPARE(get(peers.address("homepage") + "/local-client-version.json").body.value("version"), "0.1.0");
        QCOMPARE(get(peers.address("homepage") + "/vscode-plugin-version.json").body.value("download_url"),
            peers.address("homepage") + "/downloads/corvane-vscode-1.4.2.vsix");

        // Pages the app links to are placeholders; files to download are not there.
        QCOMPARE(get(peers.address("homepage") + "/de/docs/").status, 200);
        QCOMPARE(get(peers.address("homepage") + "/downloads/corvane-vscode-1.4.2.vsix").status, 404);

        // The Git server the backend names, and the token it hands out to a
        // signed-in user only.
        const QString git = peers.address("git");
        // The address is assigned at run time, so the backend has to report the one the Git server
        // really got.
        QCOMPARE(get(peers.address("backend") + "/auth/gitlab/config").body.value("apiBaseUrl"), git + "/api/v4");
        const QUrl ensure(peers.address("backend") + "/my/gitlab-tokens/ensure-native-app");
        const QJsonObject ask { { "hostname", "demo-mac" }, { "hasLocalToken", false } };
        // The same question is asked twice, first without and then with the bearer token, so the
        // header alone makes the difference between 401 and 200.
        QCOMPARE(awaitTask(request("POST", ensure, {}, ask)).status, 401);
        const QByteArray bearer = "Bearer " + demo.session->accessToken()->toUtf8();
        const Answer handedOut = awaitTask(request("POST", ensure, { { "Authorization", bearer } }, ask));
        QCOMPARE(handedOut.status, 200);
        const QByteArray gitToken = handedOut.body.value("token").toString().toUtf8();
        QVERIFY(!gitToken.isEmpty());
        // The token came from the backend and is now shown to the Git server, which must know it;
        // a made-up one gets 401.
        const Answer self = get(git + "/api/v4/personal_access_tokens/self", { { "PRIVATE-TOKEN", gitToken } });
        QCOMPARE(self.status, 200);
        QCOMPARE(self.body.value("expires_at"), "2031-12-31");
        QCOMPARE(get(git + "/api/v4/user", { { "PRIVATE-TOKEN", "wrong" } }).status, 401);
        // A clone finds no repository and ends at once.
        QCOMPARE(get(git + "/hafenblick/ladeplan/ladeplan-ui.git/info/refs?service=git-upload-pack").status, 404);

        // One line per request, without tokens.
        const QString log = peers.log();
        QVERIFY2(log.contains("sign-in  POST /application/o/token/"), qPrintable(log));
        QVERIFY(log.contains("backend  GET /my/organizations/org-hafenblick/projects"));
        QVERIFY(!log.contains(*demo.session->accessToken()));
        QVERIFY(!log.contains(QString::fromUtf8(gitToken)));
        // The sign-in request carries this parameter in its query, so its absence shows that the
        // query stays out of the log.
        QVERIFY(!log.contains("code_challenge"));
    }

    void workspaceRun()
    {
        // What the run script writes before a workspace-mode run.
        QTemporaryDir home;
        QProcess writer;
        // With this option the program writes the files and ends without serving. The base port
        // 7410 returns below as the backend's address in the context file.
        writer.start(
            kProgram, { "--base-port", "7410", "--scenario", kScenario, "--write-workspace-files", home.path() });
        QVERIFY(writer.waitForFinished(20000));
        QCOMPARE(writer.exitCode(), 0);
        const QString folder = home.path() + "/Library/Application Support/corvane/";
        QFile context(folder + "workspace-context.json");
        QVERIFY(context.open(QIODevice::ReadOnly));
        const QJsonObject contextJson = QJsonDocument::fromJson(context.readAll()).object();
        QCOMPARE(contextJson.value("workspaceCorvaneId"), "ws-nordlicht-lena");
        QCOMPARE(contextJson.value("backendUrl"), "http://127.0.0.1:7410");
        QFile bootstrap(folder + "workspace-bootstrap.token");
        QVERIFY(bootstrap.open(QIODevice::ReadOnly));
        const QString bootstrapToken = QString::fromUtf8(bootstrap.readAll());
        // Neither the group nor others may read the token.
        QCOMPARE(bootstrap.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QFile agent(folder + "workspace-agent.token");
        QVERIFY(agent.open(QIODevice::ReadOnly));
        const QByteArray agentToken = agent.readAll();

        // A second run of the program, on other ports, has to accept the tokens the first one
        // wrote, so they must not change from run to run of the same scenario.
        PeersProcess peers({ "--base-port", "0", "--scenario", kScenario });
        QVERIFY(peers.waitUntilReady());
        const QString backend = peers.address("backend");
        DemoSession demo(backend);
        QVERIFY(awaitTask(demo.session->restoreWorkspaceBootstrapSession(bootstrapToken, "device-1")));
        // A bootstrap token works once; the second attempt with the same one is refused.
        QVERIFY(!awaitTask(demo.session->restoreWorkspaceBootstrapSession(bootstrapToken, "device-1")));
        // The workspace's id is enough to find the organization it belongs to.
        QVERIFY(awaitTask(demo.session->selectOrganizationForWorkspaceCorvaneId("ws-nordlicht-lena")));
        QCOMPARE(demo.session->selectedOrganizationId(), "org-nordlicht");

        const QString config = backend + "/workspace-agent/ws-nordlicht-lena/config";
        QCOMPARE(
            get(config, { { "X-Workspace-Agent-Token", agentToken } }).body.value("organizationSlug"), "nordlicht");
        QCOMPARE(get(config, { { "X-Workspace-Agent-Token", "wrong" } }).status, 401);

        // The gateway takes the agent's tunnel with its token only.
        QString tunnel = backend + "/remote-development-tunnel?workspaceId=ws-nordlicht-lena";
        tunnel.replace("http://", "ws://");
        // The wrong token goes first, so the refusal happens before a tunnel has been opened. Each
        // attempt uses a socket of its own.
        for (const QByteArray& token : { QByteArray("wrong"), agentToken }) {
            QWebSocket socket;
            QSignalSpy connected(&socket, &QWebSocket::connected);
            // QWebSocket has a getter and a signal called error, and the overload picks the
            // signal.
            QSignalSpy failed(&socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error));
            QNetworkRequest opening { QUrl(tunnel) };
            opening.setRawHeader("X-Workspace-Agent-Token", token);
            socket.open(opening);
            // Waits for either outcome, so a refused attempt ends with its error instead of
            // running into the time limit.
            QTRY_VERIFY(connected.size() + failed.size() > 0);
            QCOMPARE(connected.size(), token == agentToken ? 1 : 0);
        }
        // The log line comes through a pipe and can arrive later than the connection itself, so
        // the check is repeated. The refusal was logged earlier and is there by then.
        QTRY_VERIFY(peers.log().contains("gateway  tunnel opened for workspace ws-nordlicht-lena"));
        QVERIFY(peers.log().contains("gateway  tunnel refused for workspace ws-nordlicht-lena"));
    }

    void refusesAScenario_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("{ \"user\": ") << "is not JSON";
        QTest::newRow("not an object") << QByteArray("[]") << "must hold one JSON object";
        // Pieces without their outer braces, so that the rows below can add further members to the
        // same object.
        const QByteArray user = "\"user\": {\"id\": \"u\", \"username\": \"u\", \"email\": \"e\", \"name\": \"n\"}";
        const QByteArray organization = "\"id\": \"o\", \"name\": \"O\", \"slug\": \"o\", \"role\": \"admin\"";
        QTest::newRow("user without a name")
            << QByteArray("{\"user\": {\"id\": \"u\", \"username\": \"u\", \"email\": \"e\"}}") << "user: ";
        // The message has to lead to the faulty entry, with positions counted from 0.
        QTest::newRow("project without a slug") << "{" + user + ", \"organizations\": [{" + organization
                + ", \"projects\": [{\"id\": \"p\", \"name\": \"P\"}]}]}"
                                                << "organizations[0].projects[0]: ";
        // Name and slug differ between the two projects, so the id is the only thing repeated.
        QTest::newRow("project id twice") << "{" + user + ", \"organizations\": [{" + organization
                + ", \"projects\": [{\"id\": \"p\", \"name\": \"P\", \"slug\": \"p\"},"
                  " {\"id\": \"p\", \"name\": \"Q\", \"slug\": \"q\"}]}]}"
                                          << "the id p is taken twice";
    }

    void refusesAScenario()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir folder;
        QFile file(folder.filePath("scenario.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes the content out before the program reads the file.
        file.close();

        QProcess program;
        program.start(kProgram, { "--base-port", "0", "--scenario", file.fileName() });
        QVERIFY(program.waitForFinished(20000));
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        const QString error = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(error.contains(file.fileName()) && error.contains(message), qPrintable(error));
        // No "ready:" line may appear, since whoever starts the program takes it as the sign that
        // the peers are up.
        QVERIFY(program.readAllStandardOutput().isEmpty());
    }
};

CORVANE_TEST_MAIN(TestDemoPeers)
#include "tst_demo_peers.moc"
