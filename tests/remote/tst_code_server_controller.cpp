#include "daemon_on_reused_group_id.h"
#include "fake_tool_kit.h"
#include "signal_noting_listener.h"
#include "support/await_task.h"
#include "support/condition_wait.h"
#include "support/test_environment.h"

#include "core/app_exception.h"
#include "core/invalid_argument_error.h"
#include "core/qb_logger.h"
#include "remote/codeserver/code_server_controller_service.h"
#include "remote/codeserver/code_server_paths.h"
#include "remote/codeserver/code_server_settings_files.h"
#include "remote/config/remote_development_config_service.h"
#include "workspace/process/detached_process.h"
#include "workspace/process/process_identity.h"

#include "platform/plugins/memory_preference_store.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvane;
using namespace corvane::remote;
using corvane::testing::awaitTask;
using corvane::testing::DaemonOnReusedGroupId;
using corvane::testing::FakeTool;
using corvane::testing::FakeToolKit;
using corvane::testing::SignalNotingListener;

namespace {

// A port with a few free ones after it, for the controller's first port.
// It lies below the system's range of ephemeral ports, where the outgoing
// connections of parallel tests come and go.
int freeBasePort()
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int base = 20000 + static_cast<int>(QRandomGenerator::global()->bounded(12000));
        bool free = true;
        for (int port = base; free && port < base + 8; ++port) {
            QTcpServer server;
            free = server.listen(QHostAddress::LocalHost, static_cast<quint16>(port));
        }
        if (free)
            return base;
    }
    qFatal("no free ports");
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

// Waits for a process to end (a signal is not instant).
bool ends(qint64 processId)
{
    return testing::waitFor([processId] { return !FakeToolKit::processIsAlive(processId); });
}

// The process id a started program wrote to the file.
qint64 writtenProcessId(const QString& file)
{
    QByteArray text;
    testing::waitFor([&] {
        text = readFile(file);
        return text.endsWith('\n');
    });
    return text.trimmed().toLongLong();
}

} // namespace

class TestCodeServerController : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<FakeToolKit> m_kit;
    std::unique_ptr<platform::MemoryPreferenceStore> m_preferences;
    // The remote-development configuration the controller is given, when
    // a test gives one.
    std::unique_ptr<RemoteDevelopmentConfigService> m_config;
    std::unique_ptr<CodeServerControllerService> m_controller;
    int m_base = 0;
    // The fake code-server: a listener that notes its signals here.
    QString m_codeServerSignals;
    QStringList m_errors;

    QString config() const { return m_kit->home() + QStringLiteral("/.config/corvane"); }
    QString stateFile() const { return config() + QStringLiteral("/code-server-instances.json"); }
    FakeTool& codeServer() { return m_kit->tool(m_kit->home() + QStringLiteral("/.local/bin/code-server")); }
    void makeController(CodeServerProcessLimits limits = {})
    {
        limits.portReleaseLimit = std::chrono::milliseconds(300);
        limits.stopGrace = std::chrono::milliseconds(300);
        m_controller = std::make_unique<CodeServerControllerService>(
            m_kit->processContext(), m_config.get(), CodeServerControllerOptions { limits, m_base });
    }
    CodeServerInstance start(const QString& id, const QString& path, const QString& slug,
        std::optional<int> port = std::nullopt, const QString& root = {})
    {
        return awaitTask(m_controller->startLocal(id, path, slug, {}, root, port));
    }

    // The text of the state error that the start of project "p" raises.
    QString startError(const QString& project)
    {
        try {
            start(QStringLiteral("p"), project, QStringLiteral("p"));
        } catch (const core::StateError& error) {
            return error.message();
        }
        return QStringLiteral("<the start did not fail>");
    }

private Q_SLOTS:
    void init()
    {
        m_kit = std::make_unique<FakeToolKit>();
        m_codeServerSignals = m_kit->temporaryFolder() + QStringLiteral("/code-server-signals");
        m_kit->addTool(m_kit->home() + QStringLiteral("/.local/bin/code-server"))
            .runs(SignalNotingListener::runsInPlace(*m_kit, m_codeServerSignals));
        m_preferences = std::make_unique<platform::MemoryPreferenceStore>();
        m_base = freeBasePort();
        makeController();
        m_errors.clear();
        core::QbLogger::setSinkForTesting([this](const core::QbLogger::Record& record) {
            if (record.level == core::QbLogger::Level::error)
                m_errors.append(record.message);
        });
    }
    void cleanup()
    {
        // Every code-server a test started ends with it.
        if (m_controller) {
            awaitTask(m_controller->stopAllLocal());
            for (const auto& call : codeServer().invocations())
                QVERIFY2(ends(call.processId), "a code-server outlived its test");
        }
        core::QbLogger::setSinkForTesting({});
        m_controller.reset();
        m_config.reset();
        m_preferences.reset();
        m_kit.reset();
    }

    void storageName_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("name");
        QTest::newRow("two words and an id") << "42"
                                             << "web app"
                                             << "web-app-42";
        QTest::newRow("id equal to the slug") << " web "
                                              << "web"
                                              << "web";
        QTest::newRow("only other characters") << "" << QString::fromUtf8("äöü") << "-";
        QTest::newRow("dots kept") << ""
                                   << "v1.2_x"
                                   << "v1.2_x";
        QTest::newRow("parent folder") << ""
                                       << ".."
                                       << "project";
        QTest::newRow("this folder") << "."
                                     << "."
                                     << "project";
        QTest::newRow("dots with an id") << "7"
                                         << ".."
                                         << "..-7";
    }
    void storageName()
    {
        QFETCH(QString, key);
        QFETCH(QString, slug);
        QFETCH(QString, name);
        QCOMPARE(CodeServerPaths::safeProjectStorageName(key, slug), name);
    }

    void colorScheme_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result"); // "<kept>": the file stays as it is
        const QString fresh = QStringLiteral("{\n  \"window.autoDetectColorScheme\": true\n}\n");
        QTest::newRow("blank") << " \n" << fresh;
        QTest::newRow("empty object") << "{}" << fresh;
        QTest::newRow("one other key") << "{\n  \"a\": 1\n}"
                                       << "{\n  \"a\": 1,\n  \"window.autoDetectColorScheme\": true\n}\n";
        QTest::newRow("trailing comma kept") << "{\"a\": 1,\n}\n"
                                             << "{\"a\": 1,\n  \"window.autoDetectColorScheme\": true\n}\n";
        QTest::newRow("false becomes true") << "{\n  // mine\n  \"window.autoDetectColorScheme\" : false, \"b\": 2}"
                                            << "{\n  // mine\n  \"window.autoDetectColorScheme\": true, \"b\": 2}\n";
        QTest::newRow("no closing brace") << "\"a\": 1"
                                          << "<kept>";
    }
    void colorScheme()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        const std::optional<QString> updated = CodeServerSettingsFiles::settingsWithAutoDetectColorScheme(text);
        QCOMPARE(updated.value_or(QStringLiteral("<kept>")), result);
    }

    void trustedOrigin_data()
    {
        QTest::addColumn<QString>("overviewUrl");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("https without port")
            << "https://c1.example.test/" << QStringList { "--trusted-origins", "c1.example.test" };
        QTest::newRow("https with 443") << "https://c1.example.test:443/?lang=de"
                                        << QStringList { "--trusted-origins", "c1.example.test" };
        QTest::newRow("http with 8080") << "http://host.test:8080/"
                                        << QStringList { "--trusted-origins", "host.test:8080" };
        QTest::newRow("local agent") << "http://127.0.0.1:9400/"
                                     << QStringList { "--trusted-origins", "127.0.0.1:9400" };
        QTest::newRow("no host") << "file:///tmp/x" << QStringList {};
        QTest::newRow("not a URL") << "http://bad host/" << QStringList {};
    }
    void trustedOrigin()
    {
        QFETCH(QString, overviewUrl);
        QFETCH(QStringList, arguments);
        QCOMPARE(CodeServerSettingsFiles::trustedOriginArguments(overviewUrl), arguments);
    }

    // A start prepares the files, runs code-server with its arguments on the
    // loopback address and records the running instance; the stop ends it.
    void startAndStop()
    {
        const QString project = m_kit->makeFolder(m_kit->home() + QStringLiteral("/workspace/web"));
        writeFile(m_kit->home() + QStringLiteral("/.local/share/code-server/User/settings.json"), "{\n  \"a\": 1\n}\n");
        const QString userData = config() + QStringLiteral("/code-server-user-data/web-app-p1");
        writeFile(userData + QStringLiteral("/User/History/old"), "x");
        writeFile(userData + QStringLiteral("/coder.json"), "{\"lastVisited\": {\"url\": \"x\"}, \"query\": 1}");
        QSignalSpy changes(m_controller.get(), &CodeServerControllerService::changed);

        const CodeServerInstance instance = start(QStringLiteral("p1"), project, QStringLiteral(" web app "));

        QCOMPARE(instance.projectId, QStringLiteral("p1"));
        QCOMPARE(instance.projectSlug, QStringLiteral("web app"));
        QCOMPARE(instance.upstreamPort, m_base);
        QCOMPARE(instance.status, QStringLiteral("running"));
        QCOMPARE(instance.url, QStringLiteral("http://127.0.0.1:9400/project/web%20app/"));
        QCOMPARE(instance.workspacePath, std::optional(project));
        const auto calls = codeServer().invocations();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(instance.processId, std::optional(calls.first().processId));
        const QString shared = config() + QStringLiteral("/code-server-extensions");
        QCOMPARE(calls.first().arguments,
            (QStringList { "--bind-addr", "127.0.0.1:" + QString::number(m_base), "--auth", "none",
                "--disable-telemetry", "--disable-workspace-trust", "--trusted-origins", "127.0.0.1:9400",
                "--extensions-dir", shared, "--user-data-dir", userData, project }));
        QVERIFY(calls.first().standardInput.isEmpty());
        QCOMPARE(calls.first().environment.value(QStringLiteral("HOME")), m_kit->home());

        QCOMPARE(readFile(stateFile()),
            "[{\"projectId\":\"p1\",\"projectSlug\":\"web app\",\"upstreamPort\":" + QByteArray::number(m_base)
                + ",\"status\":\"running\",\"url\":\"http://127.0.0.1:9400/project/web%20app/\",\"workspacePath\":\""
                + project.toUtf8() + "\",\"lastError\":null,\"processId\":"
                + QByteArray::number(calls.first().processId) + ",\"containerName\":null,\"processGroupId\":"
                + QByteArray::number(::getpgid(static_cast<pid_t>(calls.first().processId))) + ",\"processStartTime\":"
                + QByteArray::number(workspace::processStartTime(calls.first().processId).value_or(-1)) + "}]");
        QVERIFY(QFileInfo(shared).isDir());
        QVERIFY(!QFileInfo::exists(userData + QStringLiteral("/User/History")));
        QCOMPARE(readFile(userData + QStringLiteral("/User/settings.json")),
            QByteArray("{\n  \"window.autoDetectColorScheme\": true,\n  \"security.workspace.trust.enabled\": false,\n"
                       "  \"security.workspace.trust.startupPrompt\": \"never\",\n"
                       "  \"security.workspace.trust.emptyWindow\": true,\n  \"files.exclude\": {\n"
                       "    \"gitops-configuration\": true,\n    \"**/gitops-configuration\": true\n  },\n"
                       "  \"search.exclude\": {\n    \"gitops-configuration\": true,\n"
                       "    \"**/gitops-configuration\": true\n  }\n}\n"));
        QCOMPARE(readFile(userData + QStringLiteral("/coder.json")),
            "{\n  \"lastVisited\": {\n    \"url\": \"x\"\n  },\n  \"query\": {\n    \"folder\": \"" + project.toUtf8()
                + "\"\n  }\n}\n");
        const QByteArray workspaceFile
            = readFile(config() + QStringLiteral("/code-server-workspaces/web-app-p1.code-workspace"));
        QVERIFY(workspaceFile.startsWith("{\n  \"folders\": [\n    {\n      \"name\": \"web\",\n      \"path\": \""
            + project.toUtf8() + "\"\n    }\n  ],"));
        QVERIFY(workspaceFile.endsWith("}\n}"));
        QCOMPARE(readFile(m_kit->home() + QStringLiteral("/.local/share/code-server/User/settings.json")),
            QByteArray("{\n  \"a\": 1,\n  \"window.autoDetectColorScheme\": true\n}\n"));
        QCOMPARE(
            readFile(m_kit->home() + QStringLiteral("/Library/Application Support/code-server/User/settings.json")),
            QByteArray("{\n  \"window.autoDetectColorScheme\": true\n}\n"));
        // The project was new: the stop before the start had nothing to store.
        QCOMPARE(changes.size(), 1);

        const CodeServerInstance stopped = awaitTask(m_controller->stopLocal(std::nullopt, QStringLiteral("web app")));
        QCOMPARE(stopped.status, QStringLiteral("stopped"));
        QCOMPARE(stopped.processId, std::nullopt);
        QCOMPARE(stopped.upstreamPort, m_base);
        QVERIFY(ends(calls.first().processId));
        QCOMPARE(m_controller->listInstances(), QList<CodeServerInstance> { stopped });
        QVERIFY(readFile(stateFile()).contains("\"status\":\"stopped\""));
        QVERIFY(m_errors.isEmpty());
    }

    void trustedOriginFollowsTheConfiguration()
    {
        m_config = std::make_unique<RemoteDevelopmentConfigService>(*m_preferences);
        awaitTask(m_config->setCloudOverviewUrl(QStringLiteral("https://c1.example.test/")));
        makeController();
        const CodeServerInstance instance
            = start(QString(), m_kit->makeFolder(m_kit->home() + QStringLiteral("/p")), QStringLiteral("p"));
        const QStringList arguments = codeServer().invocations().first().arguments;
        QCOMPARE(arguments.mid(6, 2), (QStringList { "--trusted-origins", "c1.example.test" }));
        QCOMPARE(instance.url, QStringLiteral("https://c1.example.test/project/p/"));
        QCOMPARE(instance.projectId, QStringLiteral("p"));
    }

    // code-server has no password of its own: it listens on 127.0.0.1 even
    // when the agent's server listens on every interface (the browser goes
    // through the agent's proxy).
    void loopbackInEveryMode()
    {
        m_config = std::make_unique<RemoteDevelopmentConfigService>(*m_preferences);
        awaitTask(m_config->setNetworkAccess(remote::RemoteDevelopmentNetworkAccess::allInterfaces));
        QCOMPARE(m_config->serverBindAddress(), QHostAddress(QHostAddress::AnyIPv4));
        makeController();
        start(QString(), m_kit->makeFolder(m_kit->home() + QStringLiteral("/p")), QStringLiteral("p"));
        const QStringList arguments = codeServer().invocations().first().arguments;
        QCOMPARE(arguments.mid(0, 2), (QStringList { "--bind-addr", "127.0.0.1:" + QString::number(m_base) }));
    }

    // Ports: the first free one not in the table; a project keeps its port.
    void ports()
    {
        const QString project = m_kit->makeFolder(m_kit->home() + QStringLiteral("/p"));
        writeFile(stateFile(),
            "[{\"projectId\":\"a\",\"projectSlug\":\"a\",\"upstreamPort\":" + QByteArray::number(m_base)
                + "},{\"projectId\":\"c\",\"projectSlug\":\"c\",\"upstreamPort\":" + QByteArray::number(m_base + 2)
                + "}]");
        awaitTask(m_controller->restorePersistedState());
        QCOMPARE(start(QStringLiteral("b"), project, QStringLiteral("b")).upstreamPort, m_base + 1);
        // Another program on the next port: passed over.
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, static_cast<quint16>(m_base + 3)));
        QCOMPARE(start(QStringLiteral("d"), project, QStringLiteral("d")).upstreamPort, m_base + 4);
        // A restart keeps the port.
        QCOMPARE(start(QStringLiteral("b"), project, QStringLiteral("b")).upstreamPort, m_base + 1);
        QCOMPARE(start(QStringLiteral("a"), project, QStringLiteral("a")).upstreamPort, m_base);
    }

    void takenPortIsNotUsed()
    {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, static_cast<quint16>(m_base)));
        const QString project = m_kit->makeFolder(m_kit->home() + QStringLiteral("/p"));
        QVERIFY_THROWS_EXCEPTION(core::StateError, start(QStringLiteral("p"), project, QStringLiteral("p"), m_base));
        QVERIFY(codeServer().invocations().isEmpty());
        QVERIFY(m_controller->listInstances().isEmpty());
    }

    // A port counts as taken only by a listener that takes connections to
    // 127.0.0.1: another program there, or one on every address that also
    // takes IPv4 (dual stack); an IPv6-only one leaves it free. A project's
    // earlier port is a preference: taken while the project was stopped, the
    // next free port is used.
    void portWithAnotherListener_data()
    {
        QTest::addColumn<QString>("listener");
        QTest::addColumn<bool>("restart"); // the project ran on the port before
        QTest::addColumn<bool>("taken");
        for (const bool restart : { false, true }) {
            const char* project = restart ? "earlier port, " : "first port, ";
            QTest::addRow("%s127.0.0.1", project) << "127.0.0.1" << restart << true;
            QTest::addRow("%sIPv6 only", project) << "IPv6 only" << restart << false;
            QTest::addRow("%sdual stack", project) << "dual stack" << restart << true;
        }
    }
    void portWithAnotherListener()
    {
        QFETCH(QString, listener);
        QFETCH(bool, restart);
        QFETCH(bool, taken);
        const QString project = m_kit->makeFolder(m_kit->home() + QStringLiteral("/p"));
        if (restart) {
            QCOMPARE(start(QStringLiteral("p"), project, QStringLiteral("p")).upstreamPort, m_base);
            awaitTask(m_controller->stopLocal(std::nullopt, QStringLiteral("p")));
        }
        const QHostAddress address = listener == QStringLiteral("127.0.0.1") ? QHostAddress(QHostAddress::LocalHost)
            : listener == QStringLiteral("IPv6 only")                        ? QHostAddress(QHostAddress::AnyIPv6)
                                                                             : QHostAddress(QHostAddress::Any);
        QTcpServer other;
        QVERIFY(testing::waitFor([&] { return other.listen(address, quint16(m_base)); }));
        if (listener != QStringLiteral("127.0.0.1")) {
            // Skipped where IPv6 is off: the listener then is not what the row names.
            QTcpServer loopback;
            if (loopback.listen(QHostAddress::LocalHost, quint16(m_base)) == taken)
                QSKIP("the listener on every address does not behave as named here (no IPv6?)");
        }

        CodeServerInstance instance;
        try {
            instance = start(QStringLiteral("p"), project, QStringLiteral("p"));
        } catch (const core::StateError& error) {
            QFAIL(qPrintable(error.message()));
        }
        QCOMPARE(instance.status, CodeServerInstance::running);
        QCOMPARE(instance.upstreamPort, taken ? m_base + 1 : m_base);
        QCOMPARE(codeServer().invocations().constLast().arguments.at(1),
            QStringLiteral("127.0.0.1:") + QString::number(instance.upstreamPort));
        QVERIFY(other.isListening());
    }

    // Two new projects started at once get ports of their own.
    void concurrentStartsOfNewProjects()
    {
        const QString project = m_kit->makeFolder(m_kit->home() + QStringLiteral("/p"));
        QCoro::Task<CodeServerInstance> first
            = m_controller->startLocal(QStringLiteral("a"), project, QStringLiteral("a"), {}, QString(), std::nullopt);
        QCoro::Task<CodeServerInstance> second
            = m_controller->startLocal(QStringLiteral("b"), project, QStringLiteral("b"), {}, QString(), std::nullopt);
        const CodeServerInstance a = awaitTask(std::move(first));
        const CodeServerInstance b = awaitTask(std::move(second));
        QCOMPARE(a.status, CodeServerInstance::running);
        QCOMPARE(b.status, CodeServerInstance::running);
        QCOMPARE(QSet<int>({ a.upstreamPort, b.upstreamPort }), QSet<int>({ m_base, m_base + 1 }));
    }

    // The stop of all, or of the project (by its slug), while a new
    // project's code-server starts ends that code-server, and the start does not end running even
    // when code-server comes to listen afterwards.
    void stopDuringAStart_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("stop of all") << true;
        QTest::newRow("stop of the project") << false;
    }
    void stopDuringAStart()
    {
        QFETCH(bool, all);
        const QString flag = m_kit->temporaryFolder() + QStringLiteral("/listen");
        codeServer().runs(QStringLiteral("while [ ! -e %1 ]; do sleep 0.05; done; ").arg(flag)
            + SignalNotingListener::runsInPlace(*m_kit, m_codeServerSignals));
        const QString project = m_kit->makeFolder(m_kit->home() + QStringLiteral("/p"));
        // The start's status, or its error.
        auto outcome = std::make_shared<std::optional<QString>>();
        const auto note = [](QCoro::Task<CodeServerInstance> task,
                              std::shared_ptr<std::optional<QString>> result) -> QCoro::Task<> {
            try {
                *result = (co_await std::move(task)).status;
            } catch (const core::StateError& error) {
                *result = QStringLiteral("failed: ") + error.message();
            }
        };
        [[maybe_unused]] const QCoro::Task<> starting = note(
            m_controller->startLocal(QStringLiteral("p-1"), project, QStringLiteral("p"), {}, QString(), std::nullopt),
            outcome);
        QVERIFY(testing::waitFor([&] { return !codeServer().invocations().isEmpty(); }));
        const qint64 processId = codeServer().invocations().first().processId;

        if (all)
            awaitTask(m_controller->stopAllLocal());
        else
            awaitTask(m_controller->stopLocal(std::nullopt, QStringLiteral("p")));
        writeFile(flag, "1");
        QVERIFY(testing::waitFor([&] { return outcome->has_value(); }));
        QVERIFY2(outcome->value().startsWith(QStringLiteral("failed: ")), qPrintable(outcome->value()));
        QVERIFY(ends(processId));
        for (const CodeServerInstance& instance : m_controller->listInstances())
            QCOMPARE(instance.status, CodeServerInstance::stopped);
    }

    // Where the processes or the sockets cannot be read from /proc (a
    // process-id namespace that sees another one's /proc, a /proc without
    // /proc/net: the namespace tests run this function there), a start
    // still ends running once code-server answers, and its stop ends it.
    void startAndStopWhereProcCannotBeRead()
    {
        const CodeServerInstance instance
            = start(QStringLiteral("p"), m_kit->makeFolder(m_kit->home() + QStringLiteral("/p")), QStringLiteral("p"));
        QCOMPARE(instance.status, CodeServerInstance::running);
        QCOMPARE(m_controller->listInstances().at(0).status, CodeServerInstance::running);
        QCOMPARE(codeServer().invocations().size(), 1);
        const qint64 processId = codeServer().invocations().first().processId;
        QVERIFY(FakeToolKit::processIsAlive(processId));
        awaitTask(m_controller->stopLocal(std::nullopt, QStringLiteral("p")));
        QVERIFY(ends(processId));
        QCOMPARE(m_controller->listInstances().at(0).status, CodeServerInstance::stopped);
    }

    void restoreReadsEverythingAsStopped()
    {
        writeFile(stateFile(),
            "[{\"projectId\":\"p1\",\"projectSlug\":\" web \",\"upstreamPort\":9005,\"status\":\"running\","
            "\"url\":\"https://x/project/web/\",\"workspacePath\":\"/w\",\"processId\":4242,\"containerName\":\"c\"},"
            "{\"projectId\":\"p2\",\"upstreamPort\":9006},"
            "{\"projectSlug\":\"api\"},"
            "7]");
        QSignalSpy changes(m_controller.get(), &CodeServerControllerService::changed);
        awaitTask(m_controller->restorePersistedState());
        QCOMPARE(changes.size(), 1);
        const QList<CodeServerInstance> instances = m_controller->listInstances();
        QCOMPARE(instances.size(), 2);
        CodeServerInstance web { "p1", "web", 9005, "stopped", "https://x/project/web/", "/w", {}, {}, "c" };
        QCOMPARE(instances.at(0), web);
        CodeServerInstance api { "api", "api", m_base, "stopped", "http://127.0.0.1:9400/project/api/", {}, {}, {},
            {} };
        QCOMPARE(instances.at(1), api);
        QVERIFY(m_errors.isEmpty());
    }

    void restoreOfNoListChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("errors");
        QTest::newRow("an object") << QByteArray("{\"projectSlug\":\"a\"}") << 0 << 0;
        QTest::newRow("not JSON") << QByteArray("[{") << 1 << 1;
        QTest::newRow("a port that is text")
            << QByteArray("[{\"projectSlug\":\"a\",\"upstreamPort\":\"9001\"}]") << 1 << 1;
    }
    void restoreOfNoListChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, changes);
        QFETCH(int, errors);
        writeFile(stateFile(), content);
        QSignalSpy spy(m_controller.get(), &CodeServerControllerService::changed);
        awaitTask(m_controller->restorePersistedState());
        QCOMPARE(spy.size(), changes);
        QCOMPARE(m_errors.size(), errors);
        QVERIFY(m_controller->listInstances().isEmpty());
        QCOMPARE(readFile(stateFile()), content);
    }

    void stopOfAnUnknownProjectStoresNothing()
    {
        QSignalSpy changes(m_controller.get(), &CodeServerControllerService::changed);
        const CodeServerInstance stopped = awaitTask(m_controller->stopLocal(QString(), QStringLiteral("ghost")));
        QCOMPARE(stopped,
            (CodeServerInstance {
                "ghost", "ghost", m_base, "stopped", "http://127.0.0.1:9400/project/ghost/", {}, {}, {}, {} }));
        QVERIFY(m_controller->listInstances().isEmpty());
        QVERIFY(!QFileInfo::exists(stateFile()));
        QCOMPARE(changes.size(), 0);
    }

    // The stop of all (the agent's shutdown) ends no process by the port of
    // an instance: not the program that listens on the port of a record of
    // a process that cannot be proven to be the code-server started for it
    // (here an older record with a process id only), not one on the port
    // of a stopped instance.
    void stopAllEndsNothingFoundByPort()
    {
        const SignalNotingListener onStopped(*m_kit, quint16(m_base));
        const SignalNotingListener onRunning(*m_kit, quint16(m_base + 1));
        // What a search by the port would find.
        FakeTool& lsof = m_kit->addTool(QStringLiteral("lsof"));
        lsof.answersTo({ "-ti", "tcp:" + QString::number(m_base), "-sTCP:LISTEN" }, 0,
            QByteArray::number(onStopped.processId()) + "\n");
        lsof.answersTo({ "-ti", "tcp:" + QString::number(m_base + 1), "-sTCP:LISTEN" }, 0,
            QByteArray::number(onRunning.processId()) + "\n");
        writeFile(stateFile(),
            "[{\"projectId\":\"a\",\"projectSlug\":\"a\",\"upstreamPort\":" + QByteArray::number(m_base)
                + ",\"status\":\"stopped\"},{\"projectId\":\"b\",\"projectSlug\":\"b\",\"upstreamPort\":"
                + QByteArray::number(m_base + 1)
                + ",\"status\":\"running\",\"processId\":" + QByteArray::number(onRunning.processId()) + "}]");
        awaitTask(m_controller->restorePersistedState());
        QCOMPARE(m_controller->listInstances().at(1).status, CodeServerInstance::stopped);
        awaitTask(m_controller->stopAllLocal());
        QCOMPARE(onStopped.signalsSoFar(), QStringList());
        QCOMPARE(onRunning.signalsSoFar(), QStringList());
    }

    // A stop ends everything code-server started (such as its extension
    // host), also a child that ignores SIGTERM: code-server runs in a
    // process group of its own, which gets SIGTERM and, after the grace
    // period, SIGKILL. The state file keeps the group for a later run. The
    // stop of all (the agent's shutdown) does the same.
    void stopEndsWhatCodeServerStarted_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("stop") << false;
        QTest::newRow("stop of all") << true;
    }
    void stopEndsWhatCodeServerStarted()
    {
        QFETCH(bool, all);
        const QString childFile = m_kit->temporaryFolder() + QStringLiteral("/extension-host.pid");
        codeServer().runs(
            FakeToolKit::childIgnoringTerm(childFile) + SignalNotingListener::runsInPlace(*m_kit, m_codeServerSignals));
        const CodeServerInstance instance
            = start(QStringLiteral("p"), m_kit->makeFolder(m_kit->home() + QStringLiteral("/p")), QStringLiteral("p"));
        const qint64 codeServerId = codeServer().invocations().first().processId;
        const qint64 extensionHost = writtenProcessId(childFile);
        QVERIFY(FakeToolKit::processIsAlive(extensionHost));
        const pid_t group = ::getpgid(static_cast<pid_t>(codeServerId));
        QCOMPARE(::getpgid(static_cast<pid_t>(extensionHost)), group);
        QVERIFY(group != ::getpgrp());
        QVERIFY(readFile(stateFile())
                    .contains(",\"processGroupId\":" + QByteArray::number(group) + ",\"processStartTime\":"
                        + QByteArray::number(*workspace::processStartTime(codeServerId)) + "}"));
        QVERIFY(!instance.toJson().toJsonObject().contains(QStringLiteral("processGroupId")));

        if (all)
            awaitTask(m_controller->stopAllLocal());
        else
            awaitTask(m_controller->stopLocal(QStringLiteral("p"), QStringLiteral("p")));
        QVERIFY(ends(codeServerId));
        QVERIFY(ends(extensionHost));
        QVERIFY(!readFile(stateFile()).contains("processGroupId"));
        QVERIFY(!readFile(stateFile()).contains("processStartTime"));
    }

    // The controller may go while a stop waits for the group to end (at
    // the end of the app): the stop still ends the group, without it.
    void stopOutlivesTheController()
    {
        const QString childFile = m_kit->temporaryFolder() + QStringLiteral("/extension-host.pid");
        codeServer().runs(
            FakeToolKit::childIgnoringTerm(childFile) + SignalNotingListener::runsInPlace(*m_kit, m_codeServerSignals));
        start(QStringLiteral("p"), m_kit->makeFolder(m_kit->home() + QStringLiteral("/p")), QStringLiteral("p"));
        const qint64 extensionHost = writtenProcessId(childFile);
        QCoro::Task<CodeServerInstance> stopping = m_controller->stopLocal(QStringLiteral("p"), QStringLiteral("p"));
        m_controller.reset();
        QCOMPARE(awaitTask(std::move(stopping)).status, QStringLiteral("stopped"));
        QVERIFY(ends(extensionHost));
    }

    // code-server outlives the app: the next run takes over an instance of
    // the state file that is provably the code-server it started: the
    // recorded process with the recorded start time, its arguments naming
    // the project's port and folder, in the recorded group, and something
    // answering on the port. It reads as running, and a stop ends its group.
    // Any other record reads as stopped, and its stop ends nothing: not the
    // code-server that may still run, not another program that now has the
    // recorded process id and group or the port.
    void laterRunTakesOverWhatStillRuns_data()
    {
        QTest::addColumn<QString>("change"); // to the record, or to code-server, before the restart
        QTest::addColumn<bool>("takenOver");
        QTest::newRow("still running") << "" << true;
        QTest::newRow("no group recorded") << "no group" << false;
        QTest::newRow("no start time recorded (an older file)") << "no start time" << false;
        QTest::newRow("another start time recorded") << "other start time" << false;
        QTest::newRow("another folder recorded") << "other folder" << false;
        QTest::newRow("another group recorded") << "other group" << false;
        QTest::newRow("the process now runs in another group") << "other process" << false;
        QTest::newRow("code-server has ended") << "ended" << false;
        QTest::newRow("nothing answers on the recorded port") << "other port" << false;
        QTest::newRow("recorded as stopped") << "stopped" << false;
        QTest::newRow("another program on the port") << "other program on the port" << false;
        QTest::newRow("reused process id") << "reused process id" << false;
    }
    void laterRunTakesOverWhatStillRuns()
    {
        QFETCH(QString, change);
        QFETCH(bool, takenOver);
        const QString childFile = m_kit->temporaryFolder() + QStringLiteral("/extension-host.pid");
        codeServer().runs(
            FakeToolKit::childIgnoringTerm(childFile) + SignalNotingListener::runsInPlace(*m_kit, m_codeServerSignals));
        const CodeServerInstance first
            = start(QStringLiteral("p"), m_kit->makeFolder(m_kit->home() + QStringLiteral("/p")), QStringLiteral("p"));
        const qint64 codeServerId = *first.processId;
        const qint64 extensionHost = writtenProcessId(childFile);
        const auto killLeftovers = qScopeGuard([&] {
            for (const qint64 id : { codeServerId, extensionHost })
                ::kill(static_cast<pid_t>(id), SIGKILL);
        });

        // The app ends without a stop; what the next run finds. Another
        // program listens on a port of its own, or, once code-server has
        // ended, on the recorded one (where a search by port finds it).
        m_controller.reset();
        const bool codeServerEnds = change == QLatin1String("ended")
            || change == QLatin1String("other program on the port") || change == QLatin1String("reused process id");
        if (codeServerEnds) {
            ::kill(-static_cast<pid_t>(*first.processGroupId), SIGKILL);
            QVERIFY(ends(codeServerId));
        }
        const bool otherOnThePort = codeServerEnds && change != QLatin1String("ended");
        const SignalNotingListener other(*m_kit, quint16(otherOnThePort ? m_base : m_base + 6));
        // What a search by the port would find.
        m_kit->addTool(QStringLiteral("lsof"))
            .answersTo({ "-ti", "tcp:" + QString::number(m_base), "-sTCP:LISTEN" }, 0,
                QByteArray::number(otherOnThePort ? other.processId() : codeServerId) + "\n");
        QJsonArray records = QJsonDocument::fromJson(readFile(stateFile())).array();
        QJsonObject record = records.at(0).toObject();
        if (change == QLatin1String("no group"))
            record.remove(QStringLiteral("processGroupId"));
        else if (change == QLatin1String("no start time"))
            record.remove(QStringLiteral("processStartTime"));
        else if (change == QLatin1String("other start time"))
            record.insert(QStringLiteral("processStartTime"), record.value("processStartTime").toInteger() + 1);
        else if (change == QLatin1String("other folder"))
            record.insert(QStringLiteral("workspacePath"), m_kit->makeFolder(m_kit->home() + QStringLiteral("/q")));
        else if (change == QLatin1String("other group"))
            record.insert(QStringLiteral("processGroupId"), other.processGroupId());
        else if (change == QLatin1String("other process"))
            record.insert(QStringLiteral("processId"), other.processId());
        else if (change == QLatin1String("other port"))
            record.insert(QStringLiteral("upstreamPort"), m_base + 5);
        else if (change == QLatin1String("stopped"))
            record.insert(QStringLiteral("status"), QStringLiteral("stopped"));
        else if (change == QLatin1String("reused process id")) {
            // As after a reboot: the recorded id and group are the other
            // program's now; the start time stays code-server's.
            record.insert(QStringLiteral("processId"), other.processId());
            record.insert(QStringLiteral("processGroupId"), other.processGroupId());
        }
        records.replace(0, record);
        writeFile(stateFile(), QJsonDocument(records).toJson(QJsonDocument::Compact));
        makeController();
        QSignalSpy changes(m_controller.get(), &CodeServerControllerService::changed);
        awaitTask(m_controller->restorePersistedState());
        QCOMPARE(changes.size(), 1);

        const CodeServerInstance restored = m_controller->listInstances().at(0);
        if (takenOver) {
            QCOMPARE(restored, first);
            // The file still names the process, for the run after this one.
            const QByteArray file = readFile(stateFile());
            QVERIFY(file.contains("\"processGroupId\":" + QByteArray::number(*first.processGroupId)));
            QVERIFY(file.contains("\"processStartTime\":" + QByteArray::number(*first.processStartTime)));
        } else {
            QCOMPARE(restored.status, CodeServerInstance::stopped);
            QCOMPARE(restored.processId, std::nullopt);
        }
        awaitTask(m_controller->stopLocal(std::nullopt, QStringLiteral("p")));
        QCOMPARE(m_controller->listInstances().at(0).status, CodeServerInstance::stopped);
        QCOMPARE(other.signalsSoFar(), QStringList());
        if (takenOver) {
            QVERIFY(ends(codeServerId));
            QVERIFY(ends(extensionHost));
        } else if (!codeServerEnds) {
            QCOMPARE(SignalNotingListener::signalsNoted(codeServerId, m_codeServerSignals), QStringList());
            QVERIFY(FakeToolKit::processIsAlive(extensionHost));
        }
    }

    void codeServerMissing()
    {
        QFile::remove(codeServer().path());
        writeFile(stateFile(), "[{\"projectId\":\"p\",\"projectSlug\":\"p\",\"status\":\"running\"}]");
        awaitTask(m_controller->restorePersistedState());
        QVERIFY(!awaitTask(m_controller->isCodeServerInstalled()));
        const QString project = m_kit->makeFolder(m_kit->home() + QStringLiteral("/p"));
        QCOMPARE(startError(project),
            QStringLiteral("Code-Server ist nicht installiert. Bitte in der Corvane App unter Devtools installieren."));
        QCOMPARE(m_controller->listInstances().size(), 1);
        QCOMPARE(m_controller->listInstances().first().status, QStringLiteral("stopped"));
    }

    // A start ends running only on a code-server that listens on the port
    // itself (a process of its group holds the listening socket); one that
    // never does is ended again: after the limit when it stays silent, at
    // once when another program takes the port while it starts (and then
    // tries to listen, or still boots while the other program answers).
    void startWithoutItsOwnListenerFails_data()
    {
        QTest::addColumn<bool>("portTaken");
        QTest::addColumn<bool>("codeServerTriesToListen");
        QTest::addColumn<QString>("error"); // "%1": the port
        QTest::newRow("silent code-server")
            << false << false << "Code-Server hat nicht rechtzeitig geantwortet (Port %1).";
        QTest::newRow("another program takes the port during the start")
            << true << true << "Code-Server kann nicht starten: Port %1 ist bereits belegt.";
        QTest::newRow("another program answers on the port while code-server boots")
            << true << false << "Code-Server kann nicht starten: Port %1 ist bereits belegt.";
    }
    void startWithoutItsOwnListenerFails()
    {
        QFETCH(bool, portTaken);
        QFETCH(bool, codeServerTriesToListen);
        QFETCH(QString, error);
        // code-server waits for a file that never comes, or that comes once
        // the other program has taken the port, then tries to listen.
        const QString flag = m_kit->temporaryFolder() + QStringLiteral("/port-taken");
        codeServer().runs(QStringLiteral("while [ ! -e %1 ]; do sleep 0.05; done; ").arg(flag)
            + SignalNotingListener::runsInPlace(*m_kit, m_codeServerSignals));
        std::unique_ptr<SignalNotingListener> other;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            if (!portTaken || other || codeServer().invocations().isEmpty())
                return;
            other = std::make_unique<SignalNotingListener>(*m_kit, quint16(m_base));
            if (codeServerTriesToListen)
                writeFile(flag, "1");
        });
        poll.start(20);
        CodeServerProcessLimits limits;
        limits.readinessLimit = std::chrono::milliseconds(portTaken ? 30000 : 600);
        makeController(limits);
        const QString project = m_kit->makeFolder(m_kit->home() + QStringLiteral("/p"));
        QCOMPARE(startError(project), error.arg(m_base));
        QCOMPARE(bool(other), portTaken);
        QVERIFY(ends(codeServer().invocations().first().processId));
        // A new project that never ran leaves no entry.
        QVERIFY(m_controller->listInstances().isEmpty());
        if (other)
            QCOMPARE(other->signalsSoFar(), QStringList());
    }

    // Once code-server has ended, in this run, its instance reads as stopped
    // (nothing shows or proxies what now has its port), and nothing of its
    // record is ever signalled: not another program that serves its port,
    // not a program that was given its group's id and left a child in that
    // group (a daemon's double fork; that row needs a process-id namespace of
    // its own, to give the id out).
    void endedCodeServerEndsNothing_data()
    {
        QTest::addColumn<bool>("groupReused");
        QTest::newRow("another program on its port") << false;
        QTest::newRow("its group's id given to a daemon") << true;
    }
    void endedCodeServerEndsNothing()
    {
        QFETCH(bool, groupReused);
        if (groupReused && !DaemonOnReusedGroupId::canGiveOutIds())
            QSKIP("needs a process-id namespace of its own (tst_code_server_controller_own_pid_namespace)");
        const CodeServerInstance first
            = start(QStringLiteral("p"), m_kit->makeFolder(m_kit->home() + QStringLiteral("/p")), QStringLiteral("p"));
        const auto group = static_cast<pid_t>(*first.processGroupId);
        ::kill(-group, SIGKILL);
        QVERIFY(ends(*first.processId));
        std::unique_ptr<SignalNotingListener> other;
        std::unique_ptr<DaemonOnReusedGroupId> daemon;
        if (!groupReused)
            other = std::make_unique<SignalNotingListener>(*m_kit, quint16(first.upstreamPort));
        else
            daemon = std::make_unique<DaemonOnReusedGroupId>(*m_kit, group, DaemonOnReusedGroupId::Leader::ends);

        QCOMPARE(m_controller->listInstances().at(0).status, CodeServerInstance::stopped);
        awaitTask(m_controller->stopLocal(std::nullopt, QStringLiteral("p")));
        if (other)
            QCOMPARE(other->signalsSoFar(), QStringList());
        if (daemon)
            QCOMPARE(daemon->signalsSoFar(), QStringList());
    }

    void workspaceFolder()
    {
        const QString root = m_kit->makeFolder(m_kit->home() + QStringLiteral("/root"));
        const QString repository = m_kit->makeFolder(root + QStringLiteral("/proj/repo"));
        QCOMPARE(CodeServerPaths::resolveWorkspacePath(QStringLiteral(" "), QStringLiteral("proj"),
                     { workspace::WorkspaceRepository(QStringLiteral("x"), root + QStringLiteral("/missing"), true),
                         workspace::WorkspaceRepository(QStringLiteral("repo"), repository, true) },
                     root),
            root + QStringLiteral("/proj"));
        QCOMPARE(
            CodeServerPaths::resolveWorkspacePath({}, QStringLiteral("new"), {}, root), root + QStringLiteral("/new"));
        QVERIFY(QFileInfo(root + QStringLiteral("/new")).isDir());
        for (const QString& slug : { QStringLiteral(".."), QStringLiteral("../out"), QStringLiteral("a/b") })
            QVERIFY_THROWS_EXCEPTION(
                core::InvalidArgumentError, CodeServerPaths::resolveWorkspacePath({}, slug, {}, root));
        QVERIFY(!QFileInfo::exists(m_kit->home() + QStringLiteral("/out")));
    }

    void blankSlugChangesNothing()
    {
        QVERIFY_THROWS_EXCEPTION(
            core::InvalidArgumentError, start(QStringLiteral("p"), QString(), QStringLiteral("  ")));
        QVERIFY(!QFileInfo::exists(config()));
    }
};

CORVANE_TEST_MAIN(TestCodeServerController)
#include "tst_code_server_controller.moc"
