#include "platform/plugins/crash_reporting_bridge.h"
#include "platform/plugins/local_socket_deep_link_receiver.h"
#include "platform/plugins/settings_preference_store.h"
#include "support/test_environment.h"

#include <QSignalSpy>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace corvane::platform;

class TestPlatformPlugins : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linkFromArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("link");
        QTest::newRow("none") << QStringList { "app", "--workspace-mode" } << "";
        QTest::newRow("link") << QStringList { "app", "corvane://open-project?projectId=p1" }
                              << "corvane://open-project?projectId=p1";
        QTest::newRow("scheme in capitals") << QStringList { "app", "CORVANE:open-project" } << "CORVANE:open-project";
        QTest::newRow("program name is not a link") << QStringList { "corvane:x" } << "";
        QTest::newRow("other scheme") << QStringList { "app", "https://example.test" } << "";
    }
    void linkFromArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, link);
        QCOMPARE(
            LocalSocketDeepLinkReceiver::linkFromArguments(arguments, QStringLiteral("corvane")).value_or(QString()),
            link);
    }

    void laterLaunchesHandTheirLinkOver()
    {
        const QString name = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/corvane-test.socket");
        QVERIFY(!LocalSocketDeepLinkReceiver::forwardToRunningInstance(name, QStringLiteral("corvane:x")));

        LocalSocketDeepLinkReceiver receiver(QStringLiteral("corvane://open-project?projectId=start"));
        QVERIFY(receiver.listen(name));
        QCOMPARE(
            receiver.initialLink(), std::optional<QString>(QStringLiteral("corvane://open-project?projectId=start")));
        // The socket file is for this user only.
        QCOMPARE(
            QFile::permissions(name) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
            QFile::Permissions());

        QSignalSpy links(&receiver, &DeepLinkReceiver::linkReceived);
        QSignalSpy activations(&receiver, &LocalSocketDeepLinkReceiver::activationRequested);
        QVERIFY(LocalSocketDeepLinkReceiver::forwardToRunningInstance(
            name, QStringLiteral("corvane:open-project?projectId=p2")));
        QVERIFY(links.wait(5000));
        QCOMPARE(links.takeFirst().at(0).toString(), QStringLiteral("corvane:open-project?projectId=p2"));
        QVERIFY(LocalSocketDeepLinkReceiver::forwardToRunningInstance(name, QString()));
        QVERIFY(activations.wait(5000));
        QCOMPARE(links.count(), 0);
    }

    void preferencesArePersisted()
    {
        const QString file = qEnvironmentVariable("HOME") + QStringLiteral("/prefs.ini");
        {
            SettingsPreferenceStore store(file);
            QCOMPARE(store.value(QStringLiteral("corvane_workspace_root")), std::nullopt);
            store.setValue(QStringLiteral("corvane_workspace_root"), QStringLiteral("/home/dev/Corvane Projekte"));
            store.setValue(QStringLiteral("corvane_project_last_opened_p/1"), QStringLiteral("2026-01-01"));
            store.setValue(QStringLiteral("gone"), QStringLiteral("x"));
            store.remove(QStringLiteral("gone"));
        }
        SettingsPreferenceStore reopened(file);
        QCOMPARE(reopened.value(QStringLiteral("corvane_workspace_root")),
            std::optional<QString>(QStringLiteral("/home/dev/Corvane Projekte")));
        QCOMPARE(reopened.value(QStringLiteral("corvane_project_last_opened_p/1")),
            std::optional<QString>(QStringLiteral("2026-01-01")));
        QVERIFY(!reopened.contains(QStringLiteral("gone")));
    }

    void crashBridgeLeavesAMarkerForTheNextRun()
    {
        const QString marker = qEnvironmentVariable("HOME") + QStringLiteral("/crash-marker");
        const pid_t child = ::fork();
        if (child == 0) {
            CrashReportingBridge bridge(marker);
            bridge.start();
            ::raise(SIGFPE);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGFPE);

        CrashReportingBridge nextRun(marker);
        QCOMPARE(nextRun.takePreviousCrashSignal(), std::optional<int>(SIGFPE));
        QCOMPARE(nextRun.takePreviousCrashSignal(), std::nullopt);
    }
};

CORVANE_TEST_MAIN(TestPlatformPlugins)
#include "tst_platform_plugins.moc"
