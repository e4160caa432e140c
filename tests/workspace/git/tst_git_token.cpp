// The Git token without a keyring: the backend's answers, the order of local
// token and backend, the token checks against the Git server's API, the
// helper program's protocol on an in-memory store, and the legacy file.

#include "git_test_world.h"
#include "session/session_fixture.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/secure_store/file_credential_store.h"
#include "core/secure_store/memory_credential_store.h"
#include "core/signal_wait.h"
#include "session/backend_request_exception.h"
#include "workspace/git/git_credential_helper.h"
#include "workspace/git/git_token_inspector.h"
#include "workspace/git/legacy_git_credentials.h"
#include "workspace/process/child_process.h"
#include "workspace/process/process_exception.h"
#include "workspace/service/session_workspace_backend.h"

#include "fakes/http/answer_gate.h"

#include <QCoroProcess>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include <sys/stat.h>

using namespace corvane::workspace;
using corvane::core::MemoryCredentialStore;
using corvane::session::BackendAnswer;
using corvane::session::BackendRequestException;
using corvane::testing::awaitTask;
using corvane::testing::GitTestWorld;

namespace {

struct Raised {
    QString message;
    std::optional<int> status;
    QString type;
};

template <typename T> QCoro::Task<Raised> raised(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (const BackendRequestException& error) {
        co_return Raised { error.message(), error.statusCode(), QStringLiteral("backend") };
    } catch (const ProcessException& error) {
        co_return Raised { error.message(), std::nullopt, QStringLiteral("process") };
    } catch (const std::exception& error) {
        co_return Raised { QString::fromUtf8(error.what()), std::nullopt, QStringLiteral("other") };
    }
    co_return Raised {};
}

MemoryCredentialStore& memory(GitTestWorld& world)
{
    return static_cast<MemoryCredentialStore&>(*world.store);
}

const QString itemKey = QStringLiteral("git-credential:https://git.example.test");

QString storedItem(const QString& username, const QString& password)
{
    return QStringLiteral("{\"username\":\"%1\",\"password\":\"%2\"}").arg(username, password);
}

corvane::net::HttpResponse jsonAnswer(int status, const QByteArray& body)
{
    return corvane::net::HttpResponse::json(status, QJsonDocument::fromJson(body));
}

} // namespace

class TestGitToken : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backendAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("token"); // "-" when none; "!" + message when it raises
        QTest::addColumn<int>("raisedStatus"); // -1 without a status
        QTest::newRow("token handed out")
            << 200 << QByteArray("{\"patName\":\"p\",\"action\":\"created\",\"token\":\" t1 \"}") << " t1 " << -1;
        QTest::newRow("no token") << 201 << QByteArray("{\"patName\":\"p\"}") << "-" << -1;
        QTest::newRow("list instead of object") << 200 << QByteArray("[1]") << "!Unerwartete Backend-Antwort." << -1;
        QTest::newRow("2xx that is no JSON") << 200 << QByteArray("<html>") << "!Unerwartete Backend-Antwort." << -1;
        QTest::newRow("error with message")
            << 403 << QByteArray("{\"message\":\"Kein Zugriff.\"}") << "!Kein Zugriff." << 403;
        QTest::newRow("error with blank message") << 409 << QByteArray("{\"message\":\"  \"}")
                                                  << "!GitLab Token konnte nicht vorbereitet werden (HTTP 409)." << 409;
        QTest::newRow("proxy error page") << 502 << QByteArray("<html>Bad Gateway</html>")
                                          << "!GitLab Token konnte nicht vorbereitet werden (HTTP 502)." << 502;
        QTest::newRow("wrong kind of token") << 200 << QByteArray("{\"token\":5}") << "!" << -1;
    }
    void backendAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, token);
        QFETCH(int, raisedStatus);
        GitTestWorld world;
        world.backend.postAnswers.insert(GitAccessToken::ensureNativeAppPath, BackendAnswer { status, body });
        if (token.startsWith(QLatin1Char('!'))) {
            const Raised error = awaitTask(raised(world.token.ensureNativeAppGitToken()));
            if (token.size() > 1)
                QCOMPARE(error.message, token.mid(1));
            QVERIFY(!error.type.isEmpty());
            QCOMPARE(error.status, raisedStatus < 0 ? std::nullopt : std::optional<int>(raisedStatus));
            return;
        }
        const NativeAppGitTokenResult result = awaitTask(world.token.ensureNativeAppGitToken());
        QCOMPARE(result.token(), token == QLatin1String("-") ? std::nullopt : std::optional<QString>(token));
        QCOMPARE(result.patName(), QStringLiteral("p"));
    }

    void notSignedInAsksNothing()
    {
        GitTestWorld world;
        world.backend.sessionToken = QStringLiteral("  ");
        const Raised error = awaitTask(raised(world.token.ensureNativeAppGitToken()));
        QCOMPARE(error.message, QStringLiteral("Nicht angemeldet."));
        QCOMPARE(error.type, QStringLiteral("backend"));
        QVERIFY(world.backend.posts.isEmpty());
    }

    void localTokenComesFirst()
    {
        GitTestWorld world;
        memory(world).setValue(itemKey, storedItem(QStringLiteral("dev@example.test"), QStringLiteral(" local ")));
        QCOMPARE(awaitTask(world.token.resolveGitAccessTokenForOperations(QStringLiteral("dev@example.test"))),
            std::optional<QString>(QStringLiteral("local")));
        QVERIFY(world.backend.posts.isEmpty());

        // Blank counts as none.
        memory(world).setValue(itemKey, storedItem(QStringLiteral("dev@example.test"), QStringLiteral("  ")));
        QVERIFY(!awaitTask(world.token.hasLocalGitAccessToken()));
    }

    void answerWithoutTokenStoresNothing()
    {
        GitTestWorld world;
        world.backend.postAnswers.insert(
            GitAccessToken::ensureNativeAppPath, BackendAnswer { 200, "{\"patName\":\"p\",\"action\":\"unchanged\"}" });
        QCOMPARE(awaitTask(world.token.resolveGitAccessTokenForOperations(QStringLiteral("dev@example.test"))),
            std::nullopt);
        QCOMPARE(world.backend.posts.size(), 1);
        QVERIFY(memory(world).keys().isEmpty());
        QVERIFY(!QFile::exists(world.setup.paths().configPath()));
    }

    // The request goes the session's authenticated way, with its bearer.
    void requestThroughTheSession()
    {
        corvane::testing::SessionFixture fixture;
        fixture.signIn();
        SessionWorkspaceBackend sessionBackend(*fixture.session);
        GitTestWorld world;
        GitAccessToken token(world.git, world.setup, world.gitlabConfig, sessionBackend, *world.store,
            [] { return QStringLiteral("my-mac"); });

        const NativeAppGitTokenResult result = awaitTask(token.ensureNativeAppGitToken());
        QCOMPARE(result.token(), std::optional<QString>(QStringLiteral("glpat-fake-token")));
        QCOMPARE(result.action(), QStringLiteral("created"));
        const QList<corvane::net::HttpRequest> requests
            = fixture.backend.peer().requests("POST", GitAccessToken::ensureNativeAppPath);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().body, QByteArray("{\"hostname\":\"my-mac\",\"hasLocalToken\":false}"));
        QVERIFY(requests.first().header("Authorization").startsWith("Bearer "));

        fixture.backend.setNativeAppGitTokenAnswer(422, { { "message", "Zu viele Tokens." } });
        const Raised error = awaitTask(raised(token.ensureNativeAppGitToken()));
        QCOMPARE(error.message, QStringLiteral("Zu viele Tokens."));
        QCOMPARE(error.status, std::optional<int>(422));
    }

    void tokenChecks_data()
    {
        QTest::addColumn<int>("selfStatus");
        QTest::addColumn<QByteArray>("selfBody");
        QTest::addColumn<int>("userStatus");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("hasExpiry");
        const QString farDate = QDate::currentDate().addDays(40).toString(Qt::ISODate);
        QTest::newRow("valid with a date")
            << 200 << QStringLiteral("{\"expires_at\":\"%1\"}").arg(farDate).toUtf8() << 404 << true
            << "Der GitLab Token ist noch 3" << true; // 39 or 40 days: "3" starts both
        QTest::newRow("valid without expiry")
            << 200 << QByteArray("{\"expires_at\":null}") << 404 << true << "Der GitLab Token ist gültig." << false;
        QTest::newRow("unreadable date counts as absent")
            << 200 << QByteArray("{\"expires_at\":\"soon\"}") << 404 << true << "Der GitLab Token ist gültig." << false;
        QTest::newRow("self refused, user accepted")
            << 403 << QByteArray("{}") << 200 << true
            << "Der GitLab Token ist gültig. Ein Ablaufdatum wurde nicht übermittelt." << false;
        QTest::newRow("both refused") << 401 << QByteArray("{}") << 401 << false
                                      << "Der GitLab Token aus deinem Account ist ungültig oder abgelaufen." << false;
        QTest::newRow("date of the wrong kind") << 200 << QByteArray("{\"expires_at\":17}") << 404 << false
                                                << "GitLab konnte nicht geprüft werden: " << false;
        QTest::newRow("redirect is not followed")
            << 302 << QByteArray("{}") << 401 << false << "Der GitLab Token aus deinem Account ist ungültig" << false;
    }
    void tokenChecks()
    {
        QFETCH(int, selfStatus);
        QFETCH(QByteArray, selfBody);
        QFETCH(int, userStatus);
        QFETCH(bool, valid);
        QFETCH(QString, message);
        QFETCH(bool, hasExpiry);
        GitTestWorld world;
        corvane::net::HttpResponse self = jsonAnswer(selfStatus, selfBody);
        if (selfStatus == 302)
            self.headers.append({ "Location", world.server.url(QStringLiteral("/elsewhere")).toString().toUtf8() });
        world.server.reply("GET", QStringLiteral("/api/v4/personal_access_tokens/self"), self);
        world.server.reply("GET", QStringLiteral("/api/v4/user"), jsonAnswer(userStatus, "{}"));
        GitTokenInspector inspector(world.gitlabConfig);

        const GitConnectionStatus status = awaitTask(inspector.inspectGitToken(QStringLiteral(" glpat-1 ")));
        QCOMPARE(status.webOrigin(), GitTestWorld::webOrigin);
        QVERIFY(status.hasToken());
        QCOMPARE(status.valid(), valid);
        QVERIFY2(status.message().startsWith(message), qPrintable(status.message()));
        QCOMPARE(status.expiresAt().has_value(), hasExpiry);
        const QList<corvane::net::HttpRequest> asked
            = world.server.requests("GET", QStringLiteral("/api/v4/personal_access_tokens/self"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().header("PRIVATE-TOKEN"), QByteArray("glpat-1"));
        QVERIFY(world.server.requests("GET", QStringLiteral("/elsewhere")).isEmpty());
    }

    void tokenCheckWithoutTokenAsksNothing()
    {
        GitTestWorld world;
        GitTokenInspector inspector(world.gitlabConfig);
        const GitConnectionStatus status = awaitTask(inspector.inspectGitToken(QStringLiteral("  ")));
        QVERIFY(!status.hasToken());
        QCOMPARE(status.message(), QStringLiteral("Auf diesem Rechner ist noch kein Git Token hinterlegt."));
        const GitlabCliConnectionStatus cli = awaitTask(inspector.inspectGitlabCliConnection(QString()));
        QVERIFY(!cli.hasToken() && !cli.usable());
        QCOMPARE(cli.message(), QStringLiteral("Auf diesem Rechner ist noch kein GitLab Token hinterlegt."));
        QCOMPARE(world.server.requests("GET", QStringLiteral("/api/v4/personal_access_tokens/self")).size(), 0);
    }

    void tokenCheckThatHangsEnds()
    {
        GitTestWorld world;
        corvane::testing::AnswerGate gate;
        world.server.route("GET", QStringLiteral("/api/v4/personal_access_tokens/self"),
            [&gate](corvane::net::HttpRequest) -> QCoro::Task<corvane::net::HttpResponse> {
                co_await gate.wait();
                co_return corvane::net::HttpResponse::json(200, QJsonDocument(QJsonObject()));
            });
        GitTokenInspector inspector(world.gitlabConfig, std::chrono::milliseconds(300));
        const GitlabCliConnectionStatus status
            = awaitTask(inspector.inspectGitlabCliConnection(QStringLiteral("glpat-1")), std::chrono::seconds(5));
        // The held answer goes out (to a closed connection) before the peer goes.
        gate.open();
        QTRY_COMPARE(gate.waiting(), 0);
        QTest::qWait(100);
        QVERIFY(status.hasToken() && !status.valid() && !status.usable());
        QVERIFY2(status.message().startsWith(QStringLiteral("GitLab konnte nicht geprüft werden: ")),
            qPrintable(status.message()));
    }

    // The token goes to an https API, or to this computer, only.
    void tokenIsNotSentInTheClear()
    {
        GitTestWorld world;
        world.serveGitServer(GitTestWorld::webOrigin, QStringLiteral("http://gitlab.internal.test/api/v4"));
        GitTokenInspector inspector(world.gitlabConfig);
        const GitConnectionStatus status = awaitTask(inspector.inspectGitToken(QStringLiteral("glpat-1")));
        QVERIFY(!status.valid());
        QVERIFY2(status.message().contains(QStringLiteral("https")), qPrintable(status.message()));
    }

    void validUsableStatus()
    {
        GitTestWorld world;
        world.server.reply("GET", QStringLiteral("/api/v4/personal_access_tokens/self"), jsonAnswer(200, "{}"));
        GitTokenInspector inspector(world.gitlabConfig);
        const GitlabCliConnectionStatus status = awaitTask(inspector.inspectGitlabCliConnection(QStringLiteral("t")));
        QVERIFY(status.hasToken() && status.valid() && status.usable());
        QCOMPARE(status.message(),
            QStringLiteral("Der GitLab Token ist gültig und kann für Git sowie den Projekt-Clone verwendet werden."));
    }

    void remainingValidity_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("a second ago") << qint64(-1) << "abgelaufen";
        QTest::newRow("20 seconds") << qint64(20) << "1 Minute";
        QTest::newRow("59 minutes 59") << qint64(3599) << "59 Minuten";
        QTest::newRow("90 minutes") << qint64(5400) << "1 Stunde";
        QTest::newRow("23 hours") << qint64(23 * 3600 + 10) << "23 Stunden";
        QTest::newRow("one day") << qint64(86400) << "1 Tag";
        QTest::newRow("ten days") << qint64(10 * 86400 + 5) << "10 Tage";
    }
    void remainingValidity()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, label);
        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(GitTokenInspector::remainingValidityLabel(now.addSecs(seconds), now), label);
    }

    void helperProtocol()
    {
        MemoryCredentialStore store;
        GitCredentialHelper helper(store);
        const QByteArray request = "protocol=https\nhost=git.example.test:8443\nusername=dev\npassword=tok\n\n";
        QCOMPARE(awaitTask(helper.handle(QStringLiteral("store"), request)), QByteArray());
        QCOMPARE(store.value(QStringLiteral("git-credential:https://git.example.test:8443")),
            std::optional<QString>(storedItem(QStringLiteral("dev"), QStringLiteral("tok"))));

        QCOMPARE(awaitTask(helper.handle(QStringLiteral("get"), "protocol=https\nhost=git.example.test:8443\n\n")),
            QByteArray("username=dev\npassword=tok\n"));
        // Another port, another user, or no host: nothing.
        QCOMPARE(
            awaitTask(helper.handle(QStringLiteral("get"), "protocol=https\nhost=git.example.test\n")), QByteArray());
        QCOMPARE(awaitTask(helper.handle(
                     QStringLiteral("get"), "protocol=https\nhost=git.example.test:8443\nusername=other\n")),
            QByteArray());
        QCOMPARE(awaitTask(helper.handle(QStringLiteral("get"), "protocol=https\n")), QByteArray());

        // Erase removes only the credential Git rejects.
        awaitTask(helper.handle(
            QStringLiteral("erase"), "protocol=https\nhost=git.example.test:8443\nusername=dev\npassword=older\n"));
        QVERIFY(store.value(QStringLiteral("git-credential:https://git.example.test:8443")).has_value());
        awaitTask(helper.handle(
            QStringLiteral("erase"), "protocol=https\nhost=git.example.test:8443\nusername=dev\npassword=tok\n"));
        QVERIFY(!store.value(QStringLiteral("git-credential:https://git.example.test:8443")).has_value());

        QCOMPARE(awaitTask(helper.handle(QStringLiteral("frobnicate"), request)), QByteArray());
    }

    // Without a keyring, the helper program and the app change one file.
    // Eight writers store at once, fifty rounds each, and check before each
    // round that their previous one is still there, while the app rotates
    // its refresh token fifty times and checks the same (a lost one would
    // sign the next start out); then eight runs of the real helper program
    // at once. Nothing is lost. (The writers stand in for the helper
    // program's runs: four hundred starts of it are too slow under the
    // sanitizers.)
    void theFileStoreLosesNoWriteBetweenProcesses()
    {
        GitTestWorld world;
        // A home on a memory file system where there is one: the store
        // syncs every write to the disk, which a loaded disk makes slow; the
        // lock works the same there.
        const bool memoryFolder = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
        QTemporaryDir home(memoryFolder ? QStringLiteral("/dev/shm/corvane-test-home-XXXXXX")
                                        : world.kit.root() + QStringLiteral("/home-XXXXXX"));
        QVERIFY(home.isValid());
        const QString storePath = home.path() + QStringLiteral("/.config/corvane/credentials.json");
        corvane::core::FileCredentialStore app(storePath);
        QProcessEnvironment environment = world.kit.environment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(
            QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/corvane-test-bus"));
        constexpr int writers = 8;
        constexpr int rounds = 50;
        const QString refreshKey = QStringLiteral("corvane_refresh_token");
        // Waits for the process's end however long a loaded machine takes.
        const auto ended = [](QProcess* process) -> QCoro::Task<> {
            if (process->state() != QProcess::NotRunning)
                co_await qCoro(process, &QProcess::finished);
        };
        const auto start = [&environment](const QString& program, const QStringList& arguments) {
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(environment);
            process->start(program, arguments);
            return process;
        };

        std::vector<std::unique_ptr<QProcess>> running;
        for (int writer = 0; writer < writers; ++writer)
            running.push_back(start(GitTestWorld::credentialWriterProgram(),
                { storePath, QString::number(writer), QString::number(rounds) }));
        // The app's fifty rounds meanwhile, spread over the writers' run.
        int appRounds = 0;
        QStringList appLosses;
        const auto appWrites = [&]() -> QCoro::Task<> {
            for (; appRounds < rounds; ++appRounds) {
                const std::optional<QString> held = co_await app.read(refreshKey);
                const std::optional<QString> expected = appRounds == 0
                    ? std::nullopt
                    : std::optional<QString>(QStringLiteral("refresh-%1").arg(appRounds - 1));
                if (held != expected)
                    appLosses.append(QString::number(appRounds - 1));
                co_await app.write(refreshKey, QStringLiteral("refresh-%1").arg(appRounds));
                co_await corvane::core::sleepFor(std::chrono::milliseconds(10)); // spreads the app's writes out
            }
            for (const std::unique_ptr<QProcess>& process : running)
                co_await ended(process.get());
        };
        awaitTask(appWrites(), std::chrono::seconds(120));
        QCOMPARE(appLosses, QStringList());

        // Eight runs of the helper program itself at once.
        std::vector<std::unique_ptr<QProcess>> helpers;
        for (int helper = 0; helper < writers; ++helper) {
            helpers.push_back(start(GitTestWorld::helperProgram(), { QStringLiteral("store") }));
            helpers.back()->write(
                QStringLiteral("protocol=https\nhost=h%1.example.test\nusername=dev\npassword=h%1\n\n")
                    .arg(helper)
                    .toUtf8());
            helpers.back()->closeWriteChannel();
        }
        const auto helperEnds = [&]() -> QCoro::Task<> {
            for (int helper = 0; helper < writers; ++helper) {
                co_await app.write(refreshKey, QStringLiteral("refresh-%1").arg(appRounds + helper));
                co_await ended(helpers.at(size_t(helper)).get());
            }
        };
        awaitTask(helperEnds(), std::chrono::seconds(120));

        for (const std::vector<std::unique_ptr<QProcess>>* processes : { &running, &helpers }) {
            for (const std::unique_ptr<QProcess>& process : *processes) {
                QCOMPARE(process->exitStatus(), QProcess::NormalExit);
                QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
            }
        }
        const auto password = [&app](const QString& host) {
            const std::optional<QString> item = awaitTask(app.read(QStringLiteral("git-credential:https://") + host));
            const QJsonObject object = QJsonDocument::fromJson(item.value_or(QString()).toUtf8()).object();
            return object.value(QStringLiteral("password")).toString();
        };
        for (int writer = 0; writer < writers; ++writer) {
            QCOMPARE(password(QStringLiteral("w%1.example.test").arg(writer)),
                QStringLiteral("p%1-%2").arg(writer).arg(rounds - 1));
            QCOMPARE(password(QStringLiteral("h%1.example.test").arg(writer)), QStringLiteral("h%1").arg(writer));
        }
        QCOMPARE(awaitTask(app.read(refreshKey)),
            std::optional<QString>(QStringLiteral("refresh-%1").arg(appRounds + writers - 1)));
    }

    // Without a keyring, a credentials.json or lock that is no regular file
    // (a FIFO, whose open would wait for a writer) is refused at once, and
    // so is a credentials.json larger than any real store (here 64 MiB,
    // sparse) before it is read, in a message of one language: git goes on
    // with the helper's error instead of waiting for it, or for its memory.
    void theHelperRefusesAStoreThatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("error"); // after the file's path
        QTest::newRow("credentials.json, fill") << "credentials.json"
                                                << "fifo"
                                                << "fill"
                                                << " is not a regular file";
        QTest::newRow("its lock, approve") << "credentials.json.lock"
                                           << "fifo"
                                           << "approve"
                                           << " is not a regular file";
        QTest::newRow("credentials.json larger than 16 MiB, fill")
            << "credentials.json"
            << "64 MiB"
            << "fill"
            << " ist 64 MiB groß, mehr als die 16 MiB, die ein Zugangsdatenspeicher je hält; sie wird nicht gelesen)";
    }
    void theHelperRefusesAStoreThatIsNoRegularFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QString, operation);
        QFETCH(QString, error);
        GitTestWorld world;
        world.kit.setEnvironmentValue(
            QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/corvane-test-bus"));
        world.kit.setEnvironmentValue(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
        const QString folder = world.kit.home() + QStringLiteral("/.config/corvane");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + file;
        if (kind == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else {
            QFile store(path);
            QVERIFY(store.open(QIODevice::WriteOnly));
            QVERIFY(store.resize(qint64(64) * 1024 * 1024));
        }

        const QStringList arguments { QStringLiteral("-c"),
            QStringLiteral("credential.helper=") + world.setup.credentialHelperValue(), QStringLiteral("credential"),
            operation };
        QByteArray input = "protocol=https\nhost=git.example.test\n";
        if (operation == QLatin1String("approve"))
            input += "username=dev\npassword=tok\n";
        const ProcessRun run = awaitTask(runChildProcess(world.kit.processContext(), world.gitProgram(), arguments,
                                             std::chrono::seconds(60), input + "\n"),
            std::chrono::seconds(90));
        QVERIFY(!run.timedOut);
        QVERIFY2(run.standardError.contains("corvane-git-credential: ")
                && run.standardError.contains(path.toUtf8() + error.toUtf8()),
            run.standardError.constData());
    }

    // The helper's time limit holds wherever it waits, also in a system call
    // outside its event loop: here, for an input that never ends.
    void theHelperKeepsItsTimeLimitWhereverItWaits()
    {
        GitTestWorld world;
        QProcessEnvironment environment = world.kit.environment();
        environment.insert(
            QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/corvane-test-bus"));
        QProcess helper;
        helper.setProcessEnvironment(environment);
        helper.start(GitTestWorld::helperProgram(), { QStringLiteral("get") });
        helper.write("protocol=https\nhost=git.example.test\n");
        const auto ended = [&helper]() -> QCoro::Task<> {
            if (helper.state() != QProcess::NotRunning)
                co_await qCoro(&helper, &QProcess::finished);
        };
        awaitTask(ended(), std::chrono::seconds(60));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 1);
        const QByteArray error = helper.readAllStandardError();
        QVERIFY2(error.startsWith("corvane-git-credential: ") && error.contains(" 9 s"), error.constData());
        QCOMPARE(helper.readAllStandardOutput(), QByteArray());
    }

    void legacyLines_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("username"); // "-" for none found
        QTest::addColumn<QString>("token");
        QTest::newRow("plain") << QByteArray("https://dev:tok@git.example.test\n") << "dev"
                               << "tok";
        QTest::newRow("percent-encoded, plus stays")
            << QByteArray("https://dev%40example.test:a%2Bb+c%3A@git.example.test") << "dev@example.test"
            << "a+b+c:";
        QTest::newRow("other host only") << QByteArray("https://dev:tok@other.test\n") << "-"
                                         << "";
        QTest::newRow("nothing after the colon") << QByteArray("https://oauth2:@git.example.test\n") << "-"
                                                 << "";
        QTest::newRow("first usable line wins") << QByteArray(
            "\n  not a url\nhttps://oauth2:@git.example.test\nhttps://a:one@git.example.test\n"
            "https://b:two@git.example.test\n") << "a"
                                                << "one";
        QTest::newRow("blank token") << QByteArray("https://dev:%20%20@git.example.test") << "-"
                                     << "";
    }
    void legacyLines()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, username);
        QFETCH(QString, token);
        const std::optional<LegacyGitCredentials::Credential> found
            = LegacyGitCredentials::find(file, QStringLiteral("git.example.test"));
        if (username == QLatin1String("-")) {
            QVERIFY(!found);
            return;
        }
        QVERIFY(found);
        QCOMPARE(found->username, username);
        QCOMPARE(found->token, token);
    }

    // Without a working credential helper the store does not hold the token
    // after "git credential approve": that is an error, and a legacy file
    // stays until its token is safe.
    void failedStoreKeepsTheLegacyFile()
    {
        GitTestWorld world;
        world.kit.removeEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        const QString legacy = world.setup.paths().legacyCredentialsPath();
        world.setup.ensureConfigDirectory();
        QFile file(legacy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("https://dev:legacy-token@git.example.test\n");
        file.close();

        QCOMPARE(awaitTask(world.token.loadLocalGitAccessToken()), std::nullopt);
        QVERIFY(QFile::exists(legacy));

        const Raised error = awaitTask(
            raised(world.token.storeGitAccessTokenLocally(QStringLiteral("new-token"), QStringLiteral("dev"))));
        QCOMPARE(error.type, QStringLiteral("process"));
        QCOMPARE(error.message, QStringLiteral("GitLab Zugangsdaten konnten nicht in Git gespeichert werden."));
        QVERIFY(QFile::exists(legacy));
    }

    void storingNeedsGitAndAGitServer()
    {
        GitTestWorld withoutGit;
        withoutGit.removeGit();
        Raised error = awaitTask(raised(withoutGit.token.storeGitAccessTokenLocally(QStringLiteral("t"), QString())));
        QCOMPARE(error.message, QStringLiteral("Git wurde nicht gefunden."));

        GitTestWorld withoutHost;
        withoutHost.serveGitServer(QStringLiteral("not a url"), QStringLiteral("https://git.example.test/api/v4"));
        error = awaitTask(raised(withoutHost.token.storeGitAccessTokenLocally(QStringLiteral("t"), QString())));
        QCOMPARE(error.message, QStringLiteral("GitLab Web-Origin konnte nicht gelesen werden."));
    }

    // A line break would add attributes (a second host) to Git's input.
    void lineBreaksAreRefused_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("username");
        QTest::newRow("token") << "tok\nhost=evil.test"
                               << "dev";
        QTest::newRow("user name") << "tok"
                                   << "dev\nhost=evil.test";
        QTest::newRow("carriage return") << "tok\rx"
                                         << "dev";
    }
    void lineBreaksAreRefused()
    {
        QFETCH(QString, token);
        QFETCH(QString, username);
        GitTestWorld world;
        const Raised error = awaitTask(raised(world.token.storeGitCredential(world.setup.credentialHelperValue(),
            world.gitProgram(), QStringLiteral("git.example.test"), token, username)));
        QCOMPARE(error.type, QStringLiteral("process"));
        QVERIFY(error.message.contains(QStringLiteral("Zeilenumbruch")));
        // Git never ran.
        QVERIFY(!world.recordedGitArguments().contains(QStringLiteral("approve")));
    }
};

CORVANE_TEST_MAIN(TestGitToken)
#include "tst_git_token.moc"
