// The workspace-mode start-up steps that involve the session: the backend
// URL, the bootstrap token exchange, the session restore and the workspace's
// organization; and the tray service's guarded initialization.

#include "session_fixture.h"

#include "core/qb_logger.h"
#include "core/service_registry.h"
#include "core/workspace_context_service.h"
#include "session/tray_icon_service.h"
#include "startup.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>

using namespace corvane;
using namespace corvane::testing;
using core::WorkspaceContextService;

namespace {

QString configFile(const QString& name)
{
    return WorkspaceContextService::corvaneConfigPath(name);
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The registry of a workspace-mode start: the context service (with the
// launch argument) and the fixture's session service.
struct WorkspaceStart {
    explicit WorkspaceStart(SessionFixture& fixture)
    {
        auto context = std::make_unique<WorkspaceContextService>();
        context->parseLaunchArguments({ QStringLiteral("corvane-app"), QStringLiteral("--workspace-mode") });
        registry.registerSingleton(std::move(context));
        session = fixture.session.get();
        registry.registerSingleton(std::move(fixture.session));
    }

    core::ServiceRegistry registry;
    session::AuthSessionService* session = nullptr;
};

QStringList errorLog;

} // namespace

class TestWorkspaceBootstrap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QDir(configFile(QString())).removeRecursively();
        errorLog.clear();
        core::QbLogger::setSinkForTesting([](const core::QbLogger::Record& record) {
            if (record.level == core::QbLogger::Level::error)
                errorLog.append(record.message);
        });
    }

    void cleanup() { core::QbLogger::setSinkForTesting({}); }

    void exchangeSucceedsDeletesTheFileAndSkipsTheRestore()
    {
        SessionFixture f;
        f.backend.acceptBootstrapToken(QStringLiteral("boot-42"));
        f.backend.setWorkspaces({ QJsonObject { { "id", "ws-1" }, { "organizationId", "org-b" } } });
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
        QCOMPARE(QJsonDocument::fromJson(exchange.body).object(),
            (QJsonObject { { "bootstrapToken", "boot-42" }, { "deviceId", workspaceDeviceIdentifier() } }));
        // One reload, from the exchange: the stored session was not restored.
        QCOMPARE(f.backend.peer().requests("GET", "/auth/me").size(), 1);
        QCOMPARE(start.session->selectedOrganizationId(), std::optional<QString>(QStringLiteral("org-b")));
    }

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
        f.storeTokens(f.provider.issueTokens());
        f.backend.setWorkspaces({ QJsonObject { { "id", "ws-1" }, { "organizationId", "org-b" } } });
        writeFile(configFile("workspace-context.json"),
            QJsonDocument(QJsonObject { { "workspaceCorvaneId", "ws-1" } }).toJson());
        writeFile(configFile("workspace-bootstrap.token"), token);
        WorkspaceStart start(f);

        awaitTask(bootstrapWorkspaceAgentBeforeUi(start.registry));

        QVERIFY(QFile::exists(configFile("workspace-bootstrap.token")));
        QCOMPARE(f.backend.peer().requests("POST", "/auth/workspace-bootstrap/exchange").size(), exchanges);
        QVERIFY(start.session->isSignedIn());
        QVERIFY(start.session->isInitialized());
        QCOMPARE(start.session->selectedOrganizationId(), std::optional<QString>(QStringLiteral("org-b")));
    }

    void backendFailureIsLoggedOnceAndStartUpGoesOn()
    {
        SessionFixture f;
        writeFile(configFile("workspace-bootstrap.token"), "boot-1");
        WorkspaceStart start(f);
        f.backend.peer().server().close();

        awaitTask(bootstrapWorkspaceAgentBeforeUi(start.registry));

        QCOMPARE(errorLog, QStringList { "[main] Workspace agent pre-UI bootstrap failed; StartupScreen may retry" });
        QVERIFY(QFile::exists(configFile("workspace-bootstrap.token")));
        QVERIFY(!start.session->isSignedIn());
    }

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

    void trayServiceIsBuiltAtStartUp()
    {
        core::ServiceRegistry registry;
        int built = 0;
        registry.registerLazySingleton<session::TrayIconService>([&built] {
            ++built;
            return std::make_unique<session::TrayIconService>();
        });
        awaitTask(initializeTrayIconSafely(registry));
        QCOMPARE(built, 1);
        QVERIFY(errorLog.isEmpty());

        // Without the service: logged, and start-up goes on.
        core::ServiceRegistry empty;
        awaitTask(initializeTrayIconSafely(empty));
        QCOMPARE(errorLog, QStringList { "[main] Tray icon init failed; continuing without system tray" });
    }
};

CORVANE_TEST_MAIN(TestWorkspaceBootstrap)
#include "tst_workspace_bootstrap.moc"
