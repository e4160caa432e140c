#include "core/app_platform.h"
#include "core/app_version_info.h"
#include "core/qb_logger.h"
#include "core/service_registry.h"
#include "core/signal_wait.h"
#include "core/system_paths.h"
#include "core/workspace_context_service.h"
#include "debug_report/support_debug_service.h"
#include "remote/agent/workspace_agent_service.h"
#include "remote/codeserver/code_server_controller_service.h"
#include "remote/computer/developer_computer_service.h"
#include "remote/config/remote_development_config_service.h"
#include "remote/tunnel/remote_development_tunnel_service.h"
#include "startup.h"
#include "support/await_task.h"
#include "support/test_environment.h"
#include "update/app_update_service.h"
#include "update/app_version_check_service.h"
#include "workspace/queue/tool_install_queue_service.h"
#include "workspace/service/developer_workspace_service.h"

#include "platform/hosting_view.h"
#include "platform/plugins/memory_preference_store.h"
#include "platform/plugins/package_info.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using corvane::testing::awaitTask;
using namespace corvane;
using core::QbLogger;

namespace {

QCoro::Task<> failingStep()
{
    co_await corvane::core::sleepFor(std::chrono::milliseconds(1));
    throw std::runtime_error("backend unreachable");
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private:
    QList<QbLogger::Record> m_records;

private Q_SLOTS:
    void init()
    {
        m_records.clear();
        QbLogger::setSinkForTesting([this](const QbLogger::Record& record) { m_records.append(record); });
    }
    void cleanup() { QbLogger::setSinkForTesting({}); }

    void registersTheContextServiceWithTheLaunchFlag()
    {
        core::AppVersionInfo::resetForTesting();
        platform::PackageInfo info(QStringLiteral("1.8.2"), QStringLiteral("57"));
        platform::MemoryPreferenceStore preferences;
        preferences.setValue(QStringLiteral("corvane_workspace_root"), QStringLiteral("/srv/chosen"));
        core::AppPlatform::install({ .packageInfo = &info, .preferences = &preferences });

        core::ServiceRegistry registry;
        awaitTask(registerSingletons(registry, { QStringLiteral("app"), QStringLiteral("--workspace-mode") }));
        QCOMPARE(core::AppVersionInfo::versionLabel(), QStringLiteral("1.8.2-57"));
        QVERIFY(registry.isRegistered<core::WorkspaceContextService>());
        QVERIFY(registry.get<core::WorkspaceContextService>().load().isWorkspace());
        // The workspace service is registered initialized: it read the stored
        // root from the app's preferences.
        QVERIFY(registry.isRegistered<workspace::DeveloperWorkspaceService>());
        QCOMPARE(registry.get<workspace::DeveloperWorkspaceService>().workspaceRoot(), QStringLiteral("/srv/chosen"));
        // Lazy services are registered, built at their first lookup.
        QVERIFY(registry.isRegistered<workspace::ToolInstallQueueService>());
        QVERIFY(registry.isRegistered<debug_report::SupportDebugService>());
        QCOMPARE(
            &registry.get<debug_report::SupportDebugService>(), &registry.get<debug_report::SupportDebugService>());
        QVERIFY(registry.isRegistered<update::AppVersionCheckService>());
        QCOMPARE(&registry.get<update::AppUpdateService>(), &registry.get<update::AppUpdateService>());
        core::AppPlatform::install({});
    }

    void aFailingBootstrapStepLogsOnceAndGoesOn()
    {
        awaitTask(runGuardedWorkspaceBootstrap([] { return failingStep(); }));
        QCOMPARE(m_records.size(), 1);
        QCOMPARE(m_records.at(0).level, QbLogger::Level::error);
        QCOMPARE(m_records.at(0).message,
            QStringLiteral("[main] Workspace agent pre-UI bootstrap failed; StartupScreen may retry"));
        QCOMPARE(m_records.at(0).errorText, QStringLiteral("backend unreachable"));
        QVERIFY(!m_records.at(0).stackTrace.isEmpty());
    }

    void theUiStartsInWorkspaceMode_data()
    {
        QTest::addColumn<bool>("folderBlocked");
        QTest::newRow("workspace folder made") << false;
        QTest::newRow("workspace folder blocked by a file") << true;
    }
    void theUiStartsInWorkspaceMode()
    {
        QFETCH(bool, folderBlocked);
        const QString folder = QDir::homePath() + QStringLiteral("/workspace");
        QDir(folder).removeRecursively();
        if (folderBlocked) {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        platform::MemoryPreferenceStore preferences;
        core::AppPlatform::install({ .preferences = &preferences });
        platform::HostingView view;
        // The agent starts; on a port of its own, not the machine's 9400.
        remote::WorkspaceAgentService::Setup agentSetup;
        agentSetup.port = 0;
        agentSetup.processContext = workspace::ProcessContext(core::SystemPaths::system());
        core::di().registerSingleton(std::make_unique<remote::WorkspaceAgentService::Setup>(agentSetup));
        awaitTask(appMain({ QStringLiteral("app"), QStringLiteral("--workspace-mode") }, &view));
        QVERIFY(view.rootWidget());
        QVERIFY(core::di().get<core::WorkspaceContextService>().load().isWorkspace());
        // The bootstrap reached the workspace defaults: the folder is made,
        // or its failure was logged once and the UI started anyway.
        QCOMPARE(core::di().get<workspace::DeveloperWorkspaceService>().workspaceRoot(), folder);
        QCOMPARE(QFileInfo(folder).isDir(), !folderBlocked);
        int bootstrapFailures = 0;
        for (const QbLogger::Record& record : m_records)
            bootstrapFailures += record.message.startsWith(QStringLiteral("[main] Workspace agent pre-UI")) ? 1 : 0;
        QCOMPARE(bootstrapFailures, folderBlocked ? 1 : 0);
        core::di().clear();
        core::AppPlatform::install({});
        QFile::remove(folder);
    }

    void registersRemoteDevelopment_data()
    {
        QTest::addColumn<bool>("workspaceMode");
        QTest::addColumn<QString>("access");
        QTest::newRow("local") << false << QStringLiteral("localhost");
        QTest::newRow("workspace") << true << QStringLiteral("cloud");
    }
    void registersRemoteDevelopment()
    {
        QFETCH(bool, workspaceMode);
        platform::MemoryPreferenceStore preferences;
        preferences.setValue(remote::RemoteDevelopmentConfigService::networkAccessKey, QStringLiteral("localhost"));
        core::AppPlatform::install({ .preferences = &preferences });
        const QString trustSettings
            = qEnvironmentVariable("HOME") + QStringLiteral("/Library/Application Support/Code/User/settings.json");
        QFile::remove(trustSettings);
        core::ServiceRegistry registry;
        QStringList arguments { QStringLiteral("app") };
        if (workspaceMode)
            arguments.append(QStringLiteral("--workspace-mode"));
        awaitTask(registerSingletons(registry, arguments));

        // A workspace machine's editors trust its projects; the user's own
        // computer keeps its editor settings.
        QCOMPARE(QFile::exists(trustSettings), workspaceMode);

        // The setting is read, and a workspace is reached through the gateway.
        QTEST(remote::networkAccessName(registry.get<remote::RemoteDevelopmentConfigService>().networkAccess()),
            "access");
        QTEST(
            preferences.value(remote::RemoteDevelopmentConfigService::networkAccessKey).value_or(QString()), "access");
        QVERIFY(registry.isRegistered<remote::DeveloperComputerService>());
        QVERIFY(!registry.get<remote::DeveloperComputerService>().isHeartbeatRunning());
        // Nothing starts the tunnel at start-up.
        QCOMPARE(registry.get<remote::RemoteDevelopmentTunnelService>().connectionState(),
            remote::RemoteDevelopmentTunnelConnectionState::disconnected);
        registry.clear();
        core::AppPlatform::install({});
    }

    // The code-server controller's instances of an earlier run come back as
    // stopped.
    void registersTheCodeServerControllerWithItsInstancesStopped()
    {
        platform::MemoryPreferenceStore preferences;
        core::AppPlatform::install({ .preferences = &preferences });
        const QString state
            = qEnvironmentVariable("HOME") + QStringLiteral("/.config/corvane/code-server-instances.json");
        QDir().mkpath(QFileInfo(state).path());
        {
            QFile file(state);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[{\"projectId\":\"p1\",\"projectSlug\":\"web\",\"upstreamPort\":9003,"
                       "\"status\":\"running\",\"processId\":77}]");
        }
        core::ServiceRegistry registry;
        awaitTask(registerSingletons(registry, { QStringLiteral("app") }));
        QVERIFY(registry.isRegistered<remote::CodeServerControllerService>());
        const QList<remote::CodeServerInstance> instances
            = registry.get<remote::CodeServerControllerService>().listInstances();
        QCOMPARE(instances.size(), 1);
        QCOMPARE(instances.first().status, QStringLiteral("stopped"));
        QCOMPARE(instances.first().upstreamPort, 9003);
        QCOMPARE(instances.first().processId, std::nullopt);
        registry.clear();
        core::AppPlatform::install({});
        QFile::remove(state);
    }

    void deviceIdentifier()
    {
        qputenv("USER", "dev");
        QVERIFY(workspaceDeviceIdentifier().endsWith(QStringLiteral("-dev-local-client")));
        qunsetenv("USER");
        qputenv("USERNAME", "win");
        QVERIFY(workspaceDeviceIdentifier().endsWith(QStringLiteral("-win-local-client")));
        qunsetenv("USERNAME");
        QVERIFY(workspaceDeviceIdentifier().endsWith(QStringLiteral("-user-local-client")));
    }
};

CORVANE_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
