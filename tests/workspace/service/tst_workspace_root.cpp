/*
 * Checks how the workspace root is suggested, read, changed and defaulted, and that folders synced
 * by iCloud are refused on macOS but not on Linux. Each test builds its own harness, puts values
 * into its preferences, and calls initialize() where the service has to pick them up. The
 * harness's fixture holds the folders and links and a fake swift whose call count shows whether a
 * path had to be resolved by a child process. The suggested roots lie below the HOME of the test
 * process, not below the fixture's home folder, so tests that touch ~/workspace clear it
 * themselves.
 */
#include "support/await_task.h"
#include "support/test_environment.h"
#include "workspace_service_harness.h"

#include "core/app_exception.h"

#include <QCoroTask>
#include <QDir>
#include <QtTest>

using corvane::testing::awaitTask;
using corvane::testing::WorkspaceServiceHarness;

namespace {

const QString rootKey = QStringLiteral("corvane_workspace_root");
// Relative to the fixture's root, so the tests create it with makeFolder() and never touch a real
// cloud folder.
const QString cloudFolder = QStringLiteral("home/Library/Mobile Documents/com~apple~CloudDocs");

// QCoro::waitFor never returns for a task that raises: catch inside.
QCoro::Task<bool> raisesAppException(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const corvane::core::AppException&) {
        co_return true;
    }
    co_return false;
}

QString home()
{
    // Read afresh at each call, as the service's suggestions follow the variable too.
    return qEnvironmentVariable("HOME");
}

} // namespace

class TestWorkspaceRoot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void suggestedRoots()
    {
        WorkspaceServiceHarness harness;
        QCOMPARE(harness.service->suggestedWorkspaceRoot(), home() + QStringLiteral("/Documents/corvane"));
        QCOMPARE(harness.service->workspaceModeSuggestedRoot(), home() + QStringLiteral("/workspace"));
        // Before initialize() the service already answers with the suggested root.
        QCOMPARE(harness.service->workspaceRoot(), harness.service->suggestedWorkspaceRoot());

        const QByteArray savedHome = qgetenv("HOME");
        qunsetenv("HOME");
        const QString withoutHome = harness.service->suggestedWorkspaceRoot();
        // HOME is restored before the comparison, because a failing QCOMPARE leaves the function
        // at once and the later tests would run without HOME.
        qputenv("HOME", savedHome);
        QCOMPARE(withoutHome, QStringLiteral("./Documents/corvane"));
    }

    void initializeReadsTheStoredValuesAsTheyStand()
    {
        WorkspaceServiceHarness harness;
        // The blanks around the path must survive reading; workspaceDefaults() shows that they are
        // dropped from the root only by ensureWorkspaceDefaults().
        harness.preferences.setValue(rootKey, QStringLiteral(" /data/ws "));
        harness.preferences.setValue(QStringLiteral("corvane_default_project_tool"), QStringLiteral("code"));
        awaitTask(harness.service->initialize());
        QCOMPARE(harness.service->workspaceRoot(), QStringLiteral(" /data/ws "));
        QCOMPARE(harness.service->defaultProjectToolExecutable(), std::optional<QString>(QStringLiteral("code")));
    }

    void setWorkspaceRoot_data()
    {
        QTest::addColumn<QString>("path"); // "@" stands for the fixture root, "%H" for HOME
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("storedAfter"); // "-" for no stored value
        QTest::addColumn<int>("swiftCalls");
        // The path is trimmed before it is stored, and it takes one swift call to learn that it
        // does not lead into the cloud folder.
        QTest::newRow("ordinary folder") << " @/projects " << true << "@/projects" << 1;
        QTest::newRow("blank clears") << "   " << true << "-" << 0;
        // The suggested root is kept as the absence of a value, so choosing it removes the stored
        // one, just as a blank path does.
        QTest::newRow("suggested root clears") << "%H/Documents/corvane" << true << "-" << 0;
        // The path itself names the cloud folder, which is enough to refuse it without starting a
        // process.
        QTest::newRow("cloud folder by name")
            << "/Users/me/Library/Mobile Documents/com~apple~CloudDocs/ws" << false << "/old" << 0;
        // Nothing in this path looks like the cloud folder; only its resolved form shows it, hence
        // one call.
        QTest::newRow("link into the cloud folder") << "@/links/cloud" << false << "/old" << 1;
        // The folder does not exist yet, so the refusal depends on resolving the link in its
        // parent.
        QTest::newRow("new folder below that link") << "@/links/cloud/corvane" << false << "/old" << 1;
    }
    void setWorkspaceRoot()
    {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        QFETCH(QString, storedAfter);
        QFETCH(int, swiftCalls);
        WorkspaceServiceHarness harness;
        harness.fixture.makeFolder(cloudFolder);
        harness.fixture.makeLink(QStringLiteral("links/cloud"), cloudFolder);
        // An earlier value lets the test tell a refused path, which leaves "/old" in place, from a
        // cleared one, which leaves no key.
        harness.preferences.setValue(rootKey, QStringLiteral("/old"));
        awaitTask(harness.service->initialize());

        const auto expand = [&harness](QString text) {
            // Works on its own copy of the text, so the fetched path and storedAfter keep their
            // placeholders.
            return text.replace(QLatin1Char('@'), harness.fixture.root()).replace(QStringLiteral("%H"), home());
        };
        QCOMPARE(awaitTask(harness.service->setWorkspaceRoot(expand(path))), accepted);
        if (storedAfter == QStringLiteral("-")) {
            QVERIFY(!harness.preferences.contains(rootKey));
            QCOMPARE(harness.service->workspaceRoot(), harness.service->suggestedWorkspaceRoot());
        } else {
            QCOMPARE(harness.preferences.value(rootKey), std::optional<QString>(expand(storedAfter)));
            QCOMPARE(harness.service->workspaceRoot(), expand(storedAfter));
        }
        // The count shows which check decided, which the accepted flag alone cannot tell.
        QCOMPARE(harness.fixture.callCount(QStringLiteral("swift")), swiftCalls);
    }

    void workspaceRootInTheCloudFolder()
    {
        WorkspaceServiceHarness harness;
        harness.fixture.makeFolder(cloudFolder + QStringLiteral("/corvane"));
        // The stored path is just "ws" below the root, so the positive answer has to come from
        // following the link.
        harness.fixture.makeLink(QStringLiteral("ws"), cloudFolder + QStringLiteral("/corvane"));
        harness.preferences.setValue(rootKey, harness.fixture.path(QStringLiteral("ws")));
        awaitTask(harness.service->initialize());
        QVERIFY(awaitTask(harness.service->isWorkspaceRootICloudSynced()));

        // An empty path falls back to the suggested root, and the answer has to follow that
        // change.
        QVERIFY(awaitTask(harness.service->setWorkspaceRoot(QString())));
        QVERIFY(!awaitTask(harness.service->isWorkspaceRootICloudSynced()));
    }

    // Linux has no iCloud Drive: every folder is taken, and nothing runs.
    void noFolderIsRefusedOnLinux()
    {
        WorkspaceServiceHarness harness(false, corvane::workspace::ProcessContext::Platform::otherUnix);
        harness.fixture.makeFolder(cloudFolder);
        harness.fixture.makeLink(QStringLiteral("links/cloud"), cloudFolder);
        awaitTask(harness.service->initialize());
        const QString named = QStringLiteral("/home/lena/Library/Mobile Documents/com~apple~CloudDocs/ws");
        QVERIFY(awaitTask(harness.service->setWorkspaceRoot(named)));
        QCOMPARE(harness.service->workspaceRoot(), named);
        QVERIFY(!awaitTask(harness.service->isWorkspaceRootICloudSynced()));
        // The link that setWorkspaceRoot() refuses on macOS is accepted here.
        QVERIFY(awaitTask(harness.service->setWorkspaceRoot(harness.fixture.path(QStringLiteral("links/cloud")))));
        QCOMPARE(harness.fixture.callCount(QStringLiteral("swift")), 0);
    }

    void workspaceDefaults_data()
    {
        QTest::addColumn<bool>("workspaceMode");
        QTest::addColumn<QString>("stored"); // "-" for none
        QTest::addColumn<QString>("root"); // "~" for HOME
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<bool>("folderCreated");
        QTest::newRow("local mode changes nothing") << false << "-"
                                                    << "~/Documents/corvane"
                                                    << "-" << false;
        // With nothing stored, workspace mode uses ~/workspace, writes it to the preferences and
        // makes the folder.
        QTest::newRow("workspace mode stores and creates") << true << "-"
                                                           << "~/workspace"
                                                           << "~/workspace" << true;
        QTest::newRow("blank stored root counts as none") << true << "  "
                                                          << "~/workspace"
                                                          << "~/workspace" << true;
        // The root in use is trimmed to "/srv/ws", but the stored text keeps its blanks and
        // ~/workspace is not created.
        QTest::newRow("stored root taken trimmed") << true << " /srv/ws "
                                                   << "/srv/ws"
                                                   << " /srv/ws " << false;
    }
    void workspaceDefaults()
    {
        QFETCH(bool, workspaceMode);
        QFETCH(QString, stored);
        QFETCH(QString, root);
        QFETCH(QString, storedAfter);
        QFETCH(bool, folderCreated);
        // HOME is shared by all rows, so a folder left by an earlier row would spoil the
        // folderCreated check.
        QDir(home() + QStringLiteral("/workspace")).removeRecursively();
        WorkspaceServiceHarness harness(workspaceMode);
        // "-" leaves the key unset, which is a different case from the row that stores two blanks.
        if (stored != QStringLiteral("-"))
            harness.preferences.setValue(rootKey, stored);
        awaitTask(harness.service->initialize());
        awaitTask(harness.service->ensureWorkspaceDefaults());

        QCOMPARE(harness.service->isWorkspaceRuntimeMode(), workspaceMode);
        QCOMPARE(harness.service->workspaceRoot(), root.replace(QLatin1Char('~'), home()));
        QCOMPARE(harness.preferences.value(rootKey).value_or(QStringLiteral("-")),
            storedAfter.replace(QLatin1Char('~'), home()));
        QCOMPARE(QFileInfo(home() + QStringLiteral("/workspace")).isDir(), folderCreated);
    }

    void workspaceDefaultsReportAFolderThatCannotBeMade()
    {
        QDir(home() + QStringLiteral("/workspace")).removeRecursively();
        // A plain file of the same name keeps the folder from being created.
        QFile blocker(home() + QStringLiteral("/workspace"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        WorkspaceServiceHarness harness(true);
        QVERIFY(awaitTask(raisesAppException(harness.service->ensureWorkspaceDefaults())));
        // Clears the name again for whatever needs the folder later.
        QFile::remove(home() + QStringLiteral("/workspace"));
    }
};

CORVANE_TEST_MAIN(TestWorkspaceRoot)
#include "tst_workspace_root.moc"
