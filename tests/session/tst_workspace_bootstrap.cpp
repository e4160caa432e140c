// The workspace-mode start-up steps that involve the session: the backend
// URL, the bootstrap token exchange, the session restore, the workspace's
// organization, the workspace defaults and the initial snapshot; the
// workspace service's backend on the session; and the tray service's guarded
// initialization. The test runs without a session bus, as a headless
// workspace machine does: the platform credential store keeps the session in
// its user-only file.

#include "session_fixture.h"

#include "core/qb_logger.h"
#include "core/secure_store/file_credential_store.h"
#include "core/secure_store/platform_credential_store.h"
#include "core/secure_store/secure_store_timeout.h"
#include "core/secure_store/shared_credential_store.h"
#include "core/service_registry.h"
#include "core/workspace_context_service.h"
#include "session/backend_request_exception.h"
#include "session/tray_icon_service.h"
#include "session/workspace_bootstrap_sign_in.h"
#include "startup.h"
#include "support/test_environment.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/service/session_workspace_backend.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QtTest>

using namespace corvane;
using namespace corvane::testing;
using core::WorkspaceContextService;

namespace {

// Most cases write the workspace's configuration files, put services into a registry and await
// bootstrapWorkspaceAgentBeforeUi, then look at what is left: files, session state, log lines and
// the requests the fake backend received. SessionFixture supplies the backend, the provider, the
// preferences and the session; WorkspaceStart moves that session into the registry, so from then
// on a test reaches it through start.session. The home folder and the two log lists are shared by
// all cases, and init clears them before each one. The remaining cases call the token exchange,
// the workspace backend or the tray start directly.
QString configFile(const QString& name)
{
    return WorkspaceContextService::corvaneConfigPath(name);
}

// Parent folders are created first and old content is dropped. A failed open is recorded as a test
// failure but returns from this helper only, so the calling test would go on without the file.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The workspace service as start-up builds it, on the fixture's preferences;
// its children get an empty PATH.
std::unique_ptr<workspace::DeveloperWorkspaceService> newWorkspaceService(
    core::ServiceRegistry& registry, SessionFixture& fixture)
{
    // With PATH empty, a child process cannot find programs of the test machine, which keeps
    // results independent of what is installed there.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QDir::homePath());
    environment.insert(QStringLiteral("PATH"), QString());
    workspace::DeveloperWorkspaceService::Setup setup;
    setup.preferences = &fixture.preferences;
    // The session is looked up when the backend asks for it, not now. The lambda holds the
    // registry by reference, so the registry must outlive the service.
    setup.backend = std::make_unique<workspace::SessionWorkspaceBackend>(
        [&registry]() -> session::AuthSessionService& { return registry.get<session::AuthSessionService>(); });
    // The environment is captured by value because the service calls this lambda after the local
    // variable is gone.
    setup.processContext
        = workspace::ProcessContext(core::SystemPaths::under(QDir::homePath()), [environment] { return environment; });
    setup.workspaceContext = &registry.get<WorkspaceContextService>();
    setup.credentials = fixture.credentials;
    return std::make_unique<workspace::DeveloperWorkspaceService>(std::move(setup));
}

// The registry of a workspace-mode start: the context service (with the
// launch argument), the fixture's session service and the workspace service.
struct WorkspaceStart {
    // This empties fixture.session, so a fixture serves one start only. It must stay alive as long
    // as the start, since the workspace service keeps a pointer to its preferences.
    explicit WorkspaceStart(SessionFixture& fixture)
    {
        auto context = std::make_unique<WorkspaceContextService>();
        // The argument switches the context to workspace mode. The local-mode test registers the
        // same service without it and expects no work.
        context->parseLaunchArguments({ QStringLiteral("corvane-app"), QStringLiteral("--workspace-mode") });
        registry.registerSingleton(std::move(context));
        // The plain pointer is taken before the move, because afterwards the fixture's own pointer
        // is empty.
        session = fixture.session.get();
        registry.registerSingleton(std::move(fixture.session));
        // This comes after the context service is registered: newWorkspaceService fetches that
        // service from the registry right away.
        auto workspaceService = newWorkspaceService(registry, fixture);
        workspace = workspaceService.get();
        registry.registerSingleton(std::move(workspaceService));
    }

    // The registry owns the services; the two pointers below are plain views into it for the
    // assertions.
    core::ServiceRegistry registry;
    session::AuthSessionService* session = nullptr;
    workspace::DeveloperWorkspaceService* workspace = nullptr;
};

// The pre-UI start of a workspace machine on a platform credential store
// made with the options, which the session and the registry share.
struct PreUiStart {
    explicit PreUiStart(core::PlatformCredentialStore::Options options)
        : store(std::make_shared<core::PlatformCredentialStore>(std::move(options)))
        , fixture(SessionFixture::Options { .credentialStore = store })
        , start(fixture)
    {
        start.registry.registerSingleton(
            std::make_unique<core::SharedCredentialStore>(core::SharedCredentialStore { store }));
    }

    // Members are built in this order, and the order matters: the fixture takes the store, and the
    // start then takes the session out of the fixture.
    std::shared_ptr<core::PlatformCredentialStore> store;
    SessionFixture fixture;
    WorkspaceStart start;
};

QString workspaceFolder()
{
    return QDir::homePath() + QStringLiteral("/workspace");
}

QString cloneListPath(const QString& projectId)
{
    return QStringLiteral("/my/local-app/projects/") + projectId + QStringLiteral("/clone-repositories");
}

// These sit at file level so that the log sink, a lambda without captures, can reach them. Every
// record that is not an error goes to infoLog, whatever its level.
QStringList errorLog;
QStringList infoLog;

// A keyring that never answers within the time limit: each operation fails
// as the keychain store's own limit makes it fail.
class SilentKeyring final : public core::SecureCredentialStore {
public:
    // The co_return after the throw is never reached, but it makes the function a coroutine. The
    // exception is therefore kept in the task and surfaces where the task is awaited, as with a
    // real keyring.
    QCoro::Task<std::optional<QString>> read(QString) override
    {
        ++asked;
        throw core::SecureStoreTimeout(QStringLiteral("no answer"));
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString, QString) override
    {
        ++asked;
        throw core::SecureStoreTimeout(QStringLiteral("no answer"));
        co_return;
    }
    QCoro::Task<> remove(QString) override
    {
        ++asked;
        throw core::SecureStoreTimeout(QStringLiteral("no answer"));
        co_return;
    }

    // Counts reads, writes and removals together, so a test can tell whether the store turned to
    // the keyring at all.
    int asked = 0;
};

// Owner, group and other bits remain. Comparing the result with owner bits alone thus also proves
// that group and others have no access.
QFileDevice::Permissions privateBits(const QString& path)
{
    // The owner's bits as the user's: QFileInfo reports both.
    return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

} // namespace

class TestWorkspaceBootstrap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // An empty name gives the configuration folder itself, so token and context files of the
        // previous case go together.
        QDir(configFile(QString())).removeRecursively();
        QDir(workspaceFolder()).removeRecursively();
        // One case puts a plain file where the workspace folder belongs. Removing the folder does
        // not remove such a file, so both calls are needed.
        QFile::remove(workspaceFolder());
        // Credentials written by the file store would otherwise sign the next case in.
        QDir(QDir::homePath() + QStringLiteral("/.config/corvane")).removeRecursively();
        errorLog.clear();
        infoLog.clear();
        core::QbLogger::setSinkForTesting([](const core::QbLogger::Record& record) {
            (record.level == core::QbLogger::Level::error ? errorLog : infoLog).append(record.message);
        });
    }

    // Runs after a failed case too, so later records do not end up in the lists of a finished
    // test.
    void cleanup() { core::QbLogger::setSinkForTesting({}); }

    // The main path: the exchange works, the token file goes, and the restore is left out because
    // the session is already there.
    void exchangeSucceedsDeletesTheFileAndSkipsTheRestore()
    {
        SessionFixture f;
        f.backend.acceptBootstrapToken(QStringLiteral("boot-42"));
        f.backend.setWorkspaces({ QJsonObject { { "id", "ws-1" }, { "organizationId", "org-b" } } });
        // The id is stored with blanks around it, and the token below with blanks and a line end.
        // Both must be trimmed, or neither the workspace nor the accepted token would match.
        writeFile(configFile("workspace-context.json"),
            QJsonDocument(QJsonObject { { "workspaceCorvaneId", " ws-1 " }, { "backendUrl", f.backend.baseUrl() } })
                .toJson());
        writeFile(configFile("workspace-bootstrap.token"), "  boot-42\n");
        WorkspaceStart start(f);

        awaitTask(bootstrapWorkspaceAgentBeforeUi(start.registry));

        QVERIFY(!QFile::exists(configFile("workspace-bootstrap.token")));
        QVERIFY(start.session->isSignedIn());
        QCOMPARE(start.session->backendUrl(), f.backend.baseUrl());
        const net::HttpRequest exchange
            = f.backend.peer().requests("POST", "/auth/workspace-bootstrap/exchange").constFirst();
        // Whole objects are compared, so the body must hold the trimmed token and the device
        // identifier and nothing else.
        QCOMPARE(QJsonDocument::fromJson(exchange.body).object(),
            (QJsonObject { { "bootstrapToken", "boot-42" }, { "deviceId", workspaceDeviceIdentifier() } }));
        // One reload, from the exchange: the stored session was not restored.
        QCOMPARE(f.backend.peer().requests("GET", "/auth/me").size(), 1);
        // The organization comes from the workspace: the context file names ws-1, and the backend
        // lists ws-1 under org-b.
        QCOMPARE(start.session->selectedOrganizationId(), std::optional<QString>(QStringLiteral("org-b")));
    }

    // Two ways to end without an exchanged session. A refused token costs one request; a blank one
    // is recognized after trimming and costs none.
    void refusedOrBlankTokenKeepsTheFileAndRestores_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<int>("exchanges");
        QTest::newRow("exchange refused") << QByteArray("used-token") << 1;
        QTest::newRow("white space only") << QByteArray(" \n\t ") << 0;
    }

    void refusedOrBlankTokenKeepsTheFileAndRestores()
    {
        QFETCH(QByteArray, token);
        QFETCH(int, exchanges);
        SessionFixture f;
        // Stored tokens give the restore something to find, so being signed in at the end proves
        // that it ran after the exchange brought nothing.
        f.storeTokens(f.provider.issueTokens());
        f.backend.setWorkspaces({ QJsonObject { { "id", "ws-1" }, { "organizationId", "org-b" } } });
        writeFile(configFile("workspace-context.json"),
            QJsonDocument(QJsonObject { { "workspaceCorvaneId", "ws-1" } }).toJson());
        writeFile(configFile("workspace-bootstrap.token"), token);
        WorkspaceStart start(f);

        awaitTask(bootstrapWorkspaceAgentBeforeUi(start.registry));

        // The file is deleted after a successful exchange alone, so a later attempt still has it.
        QVERIFY(QFile::exists(configFile("workspace-bootstrap.token")));
        QCOMPARE(f.backend.peer().requests("POST", "/auth/workspace-bootstrap/exchange").size(), exchanges);
        QVERIFY(start.session->isSignedIn());
        QVERIFY(start.session->isInitialized());
        QCOMPARE(start.session->selectedOrganizationId(), std::optional<QString>(QStringLiteral("org-b")));
    }

    void withoutAKeyringTheSessionIsKeptInAUserOnlyFile()
    {
        // No session bus here: the platform store falls back to its file.
        auto store = std::make_shared<core::PlatformCredentialStore>();
        SessionFixture f(SessionFixture::Options { .credentialStore = store });
        f.backend.acceptBootstrapToken(QStringLiteral("boot-7"));
        writeFile(configFile("workspace-bootstrap.token"), "boot-7");
        WorkspaceStart start(f);

        awaitTask(bootstrapWorkspaceAgentBeforeUi(start.registry));

        // The log is searched by tag because other parts may report on the missing bus; start-up
        // and the session must not.
        QVERIFY(errorLog.filter(QStringLiteral("[main]")).isEmpty());
        QVERIFY(errorLog.filter(QStringLiteral("[AuthSession]")).isEmpty());
        QVERIFY(start.session->isSignedIn());
        QVERIFY(!QFile::exists(configFile("workspace-bootstrap.token")));
        QCOMPARE(store->backend(), core::PlatformCredentialStore::Backend::file);
        const QStringList fallbackNotes = infoLog.filter(QStringLiteral("[SecureStore] No Secret Service answers"));
        // The fallback is noted once, although the session goes to the store more than once during
        // the start.
        QCOMPARE(fallbackNotes.size(), 1);

        // The file and its folder are the user's alone.
        const QString file = core::FileCredentialStore::defaultPath();
        QCOMPARE(file, QDir::homePath() + QStringLiteral("/.config/corvane/credentials.json"));
        // Read and write for the owner on the file, which is mode 600. The folder below also needs
        // the execute bit to be entered, which is mode 700.
        QCOMPARE(privateBits(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(privateBits(QFileInfo(file).absolutePath()),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile contents(file);
        QVERIFY(contents.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(contents.readAll()).object().value("corvane_access_token").toString(),
            *start.session->accessToken());

        // The next start finds the session there.
        const QString bearer = *start.session->accessToken();
        // A new session on a new store instance shares no memory with the first, so the token it
        // finds can only come from the file.
        std::unique_ptr<session::AuthSessionService> restarted
            = f.newSession(std::make_shared<core::PlatformCredentialStore>());
        awaitTask(restarted->restoreSession());
        QVERIFY(restarted->isSignedIn());
        QCOMPARE(restarted->accessToken(), std::optional<QString>(bearer));
    }

    // One rule for every caller of the exchange: a used token whose file
    // cannot be deleted is logged, and the session it gave stays.
    void aUsedTokenFileThatCannotBeDeletedKeepsTheSession()
    {
        const QString tokenPath = configFile("workspace-bootstrap.token");
        writeFile(tokenPath, " boot-9\n");
        QStringList exchanged;
        // The file turns into a folder with contents while the exchange runs:
        // it cannot be deleted afterwards.
        session::WorkspaceBootstrapSignIn::Exchange exchange
            = [&exchanged, tokenPath](QString token, QString deviceId) -> QCoro::Task<bool> {
            // Records what the exchange was given. The token arrives without its blank and line
            // end, so trimming happens before the call.
            exchanged << token << deviceId;
            QFile::remove(tokenPath);
            // The inner folder matters: an empty folder could still be removed, while one with
            // contents resists a simple delete.
            QDir().mkpath(tokenPath + QStringLiteral("/inside"));
            co_return true;
        };

        // The result tells whether the exchange worked, not whether the file is gone, so it stays
        // true here.
        QVERIFY(awaitTask(session::WorkspaceBootstrapSignIn::exchangeTokenFile(tokenPath, std::move(exchange))));
        QCOMPARE(exchanged, (QStringList { QStringLiteral("boot-9"), workspaceDeviceIdentifier() }));
        QVERIFY(QFileInfo(tokenPath).isDir());
        QCOMPARE(errorLog.size(), 1);
        QVERIFY2(errorLog.first().startsWith(
                     QStringLiteral("[AuthSession] The used workspace bootstrap token file could not be deleted")),
            qPrintable(errorLog.first()));
        QDir(tokenPath).removeRecursively();
    }

    // The backend accepts the token, but the credential store refuses to keep what it gave. The
    // session must not stay half signed in: no access token is held in memory, the failure is
    // logged and the token file is left for another attempt.
    void theTokenFileStaysWhenTheTokensCannotBeStored()
    {
        SessionFixture f;
        f.credentials->setUnavailable(true);
        f.backend.acceptBootstrapToken(QStringLiteral("boot-8"));
        writeFile(configFile("workspace-bootstrap.token"), "boot-8");
        WorkspaceStart start(f);

        awaitTask(bootstrapWorkspaceAgentBeforeUi(start.registry));

        QVERIFY(QFile::exists(configFile("workspace-bootstrap.token")));
        QVERIFY(!start.session->isSignedIn());
        QCOMPARE(start.session->accessToken(), std::nullopt);
        QVERIFY(errorLog.contains(
            QStringLiteral("[main] Workspace agent pre-UI bootstrap failed; StartupScreen may retry")));
    }

    // The probe notes the limit it is given and reports no keyring, so the start goes on with the
    // file store and no real waiting takes place.
    void beforeTheFirstScreenTheKeyringMayTakeTenSeconds()
    {
        QList<std::optional<std::chrono::milliseconds>> asked;
        core::PlatformCredentialStore::Options options;
        options.probe
            = [&asked](std::optional<std::chrono::milliseconds> limit) -> QCoro::Task<core::SecretServicePresence> {
            asked.append(limit);
            co_return core::SecretServicePresence { core::SecretServicePresence::State::absent,
                QStringLiteral("test") };
        };
        PreUiStart preUi(std::move(options));

        awaitTask(bootstrapWorkspaceAgentBeforeUi(preUi.start.registry));

        // The list has exactly one entry: the probe ran once, and with the limit for the time
        // before the first screen.
        QCOMPARE(asked, (QList<std::optional<std::chrono::milliseconds>> { preUiKeyringAnswerLimit }));
        QCOMPARE(preUiKeyringAnswerLimit, std::chrono::milliseconds(10000));
        // With the first screen up, the wait has no limit again.
        QCOMPARE(preUi.store->answerTimeLimit(), std::nullopt);
    }

    // A keyring that gives no answer before the first screen is waited for
    // once in all: the restore's second read, and everything after it, fails
    // at once. With the first screen up, it is asked again.
    void aKeyringWithoutAnswerIsWaitedForOnceBeforeTheFirstScreen()
    {
        auto keyring = std::make_shared<SilentKeyring>();
        core::PlatformCredentialStore::Options options;
        options.keyring = keyring;
        // Reporting the keyring as present makes the store turn to it, so the silence is met in
        // the read and not in the probe.
        options.probe = [](std::optional<std::chrono::milliseconds>) -> QCoro::Task<core::SecretServicePresence> {
            co_return core::SecretServicePresence { core::SecretServicePresence::State::present,
                QStringLiteral("test") };
        };
        PreUiStart preUi(std::move(options));

        awaitTask(bootstrapWorkspaceAgentBeforeUi(preUi.start.registry));

        // One question although the start needs the store several times: after the first time-out
        // the store fails without asking again.
        QCOMPARE(keyring->asked, 1);
        QVERIFY(!preUi.start.session->isSignedIn());
        // Initialized but not signed in: a restore that could not read the tokens still counts as
        // finished, so start-up does not hang on it.
        QVERIFY(preUi.start.session->isInitialized());
        QCOMPARE(preUi.store->answerTimeLimit(), std::nullopt);
        // The limit is lifted by now, so this read gets through to the keyring and fails there,
        // which raises the count from 1 to 2.
        QVERIFY_THROWS_EXCEPTION(core::SecureStoreException, awaitTask(preUi.store->read(QStringLiteral("k"))));
        QCOMPARE(keyring->asked, 2);
    }

    void backendFailureIsLoggedOnceAndStartUpGoesOn()
    {
        SessionFixture f;
        writeFile(configFile("workspace-bootstrap.token"), "boot-1");
        WorkspaceStart start(f);
        // Closed after the services are built but before the start runs, so the exchange finds no
        // server to connect to.
        f.backend.peer().server().close();

        awaitTask(bootstrapWorkspaceAgentBeforeUi(start.registry));

        // The complete list is compared, so a second error line from any later step would fail the
        // test.
        QCOMPARE(errorLog, QStringList { "[main] Workspace agent pre-UI bootstrap failed; StartupScreen may retry" });
        QVERIFY(QFile::exists(configFile("workspace-bootstrap.token")));
        QVERIFY(!start.session->isSignedIn());
    }

    // Without the launch argument the start must return early. The registry holds no workspace
    // service or shared store, and the backend must not see a single request.
    void localModeDoesNothingBeforeTheFirstScreen()
    {
        SessionFixture f;
        core::ServiceRegistry registry;
        registry.registerSingleton(std::make_unique<WorkspaceContextService>());
        registry.registerSingleton(std::move(f.session));
        awaitTask(bootstrapWorkspaceAgentBeforeUi(registry));
        QCOMPARE(f.backend.peer().requestCount(), 0);
        QVERIFY(errorLog.isEmpty());
    }

    void signedInBootstrapSetsTheWorkspaceUpAndLoadsTheSnapshot()
    {
        SessionFixture f;
        f.storeTokens(f.provider.issueTokens());
        f.backend.setWorkspaces({ QJsonObject { { "id", "ws-1" }, { "organizationId", "org-b" } } });
        // The fixture's other organization has the project p-a1. It serves as the counter-check
        // below: its components must not be asked for.
        f.backend.setProjects("org-b",
            { QJsonObject { { "id", "p-b1" }, { "name", "Beta One" }, { "slug", "beta-one" } },
                QJsonObject { { "id", "p-b2" }, { "name", "Beta Two" }, { "slug", "beta-two" } } });
        // The answer has to reach the workspace service, whose public configuration is checked for
        // this origin afterwards.
        f.backend.peer().reply("GET", "/auth/gitlab/config",
            net::HttpResponse::json(200,
                QJsonDocument(QJsonObject {
                    { "webOrigin", "https://git.acme.test" }, { "apiBaseUrl", "https://git.acme.test/api/v4" } })));
        writeFile(configFile("workspace-context.json"),
            QJsonDocument(QJsonObject { { "workspaceCorvaneId", "ws-1" } }).toJson());
        WorkspaceStart start(f);

        awaitTask(bootstrapWorkspaceAgentBeforeUi(start.registry));

        QVERIFY(errorLog.isEmpty());
        QCOMPARE(start.workspace->gitlabPublicConfig().webOrigin(), QStringLiteral("https://git.acme.test"));
        // The workspace runtime's folder is the root, stored and created.
        QVERIFY(start.workspace->isWorkspaceRuntimeMode());
        QCOMPARE(start.workspace->workspaceRoot(), workspaceFolder());
        QCOMPARE(f.preferences.value(QStringLiteral("corvane_workspace_root")), std::optional(workspaceFolder()));
        QVERIFY(QFileInfo(workspaceFolder()).isDir());
        // The snapshot of the selected organization's projects asked the
        // session's backend for each project's components.
        QCOMPARE(f.backend.peer().requests("GET", cloneListPath("p-b1")).size(), 1);
        QCOMPARE(f.backend.peer().requests("GET", cloneListPath("p-b2")).size(), 1);
        QCOMPARE(f.backend.peer().requests("GET", cloneListPath("p-a1")).size(), 0);
        QCOMPARE(f.backend.peer().requests("GET", "/auth/gitlab/config").size(), 1);
    }

    // Workspace mode is set up without a session as well; what needs the backend's account, such
    // as the GitLab configuration, is left out and causes no error.
    void signedOutBootstrapLoadsNoSnapshot()
    {
        SessionFixture f;
        WorkspaceStart start(f);

        awaitTask(bootstrapWorkspaceAgentBeforeUi(start.registry));

        QVERIFY(errorLog.isEmpty());
        QVERIFY(start.workspace->isWorkspaceRuntimeMode());
        QVERIFY(f.backend.peer().requests("GET", "/auth/gitlab/config").isEmpty());
    }

    // A file at the folder's path makes creating the workspace folder fail. The session is
    // restored before that step and stays signed in, while the configuration request comes after
    // it and is not sent.
    void failingWorkspaceDefaultsAreLoggedOnce()
    {
        SessionFixture f;
        f.storeTokens(f.provider.issueTokens());
        writeFile(workspaceFolder(), "a file where the folder goes");
        WorkspaceStart start(f);

        awaitTask(bootstrapWorkspaceAgentBeforeUi(start.registry));

        QCOMPARE(errorLog, QStringList { "[main] Workspace agent pre-UI bootstrap failed; StartupScreen may retry" });
        QVERIFY(start.session->isSignedIn());
        QVERIFY(f.backend.peer().requests("GET", "/auth/gitlab/config").isEmpty());
    }

    void sessionBackendOfTheWorkspaceService()
    {
        SessionFixture f;
        f.signIn();
        f.backend.setCloneRepositories("p-a1",
            QJsonObject { { "gitlabGroupPath", "alpha" },
                { "repositories", QJsonArray { QJsonObject { { "name", "api" }, { "source", "component" } } } } });
        core::ServiceRegistry registry;
        int built = 0;
        // Taken early because the factory below moves the session away; after that, f.session is
        // empty.
        session::AuthSessionService* session = f.session.get();
        // The factory can give the session away just once. Two calls of apiBaseUrl with built
        // still at 1 show that the registry keeps the instance.
        registry.registerLazySingleton<session::AuthSessionService>([&f, &built] {
            ++built;
            return std::move(f.session);
        });

        workspace::SessionWorkspaceBackend backend(
            [&registry]() -> session::AuthSessionService& { return registry.get<session::AuthSessionService>(); });
        QCOMPARE(built, 0); // the session stays lazy until the first call
        QCOMPARE(backend.apiBaseUrl(), session->backendUrl());
        QCOMPARE(backend.apiBaseUrl(), f.backend.baseUrl());
        QCOMPARE(built, 1);

        const workspace::ProjectCloneRepositoriesPayload payload
            = awaitTask(backend.fetchProjectCloneRepositories(QStringLiteral("p-a1")));
        QCOMPARE(payload.repositories().size(), 1);
        QCOMPARE(payload.repositories().at(0).name(), QStringLiteral("api"));
        QVERIFY(payload.repositories().at(0).isComponent());
        // A project the backend does not know ends in the session's own exception type, which
        // passes through the workspace backend unchanged.
        QVERIFY_THROWS_EXCEPTION(session::BackendRequestException,
            awaitTask(backend.fetchProjectCloneRepositories(QStringLiteral("unknown"))));
    }

    void trayServiceIsBuiltAtStartUp()
    {
        core::ServiceRegistry registry;
        int built = 0;
        registry.registerLazySingleton<session::TrayIconService>([&built] {
            ++built;
            return std::make_unique<session::TrayIconService>();
        });
        // Nobody asks for the tray service here except this call, so a count of 1 shows that the
        // lazy service is built by the start itself.
        awaitTask(initializeTrayIconSafely(registry));
        QCOMPARE(built, 1);
        QVERIFY(errorLog.isEmpty());

        // Without the service: logged, and start-up goes on.
        core::ServiceRegistry empty;
        // Looking up an unregistered service fails inside the call. The failure must end in the
        // log and not leave the awaited task, or the start would stop there.
        awaitTask(initializeTrayIconSafely(empty));
        QCOMPARE(errorLog, QStringList { "[main] Tray icon init failed; continuing without system tray" });
    }
};

CORVANE_TEST_MAIN(TestWorkspaceBootstrap)
#include "tst_workspace_bootstrap.moc"
