/*
 * Runs the start-up sequence without any widget and compares the traces it leaves in the fakes. A
 * test sets fields of the services, lets run() take the sequence to its end, and then reads the
 * list of calls, the status lines, the log records and the departure handed to the view. Local
 * mode is covered first, with the tool check and its follow-ups, then workspace mode with its
 * token exchange, agent start and automatic update. Call lists are mostly compared whole, so an
 * extra, absent or reordered call fails a test. init() renews the fakes and the records before
 * each test and each data row.
 */
#include "fake_startup_services.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/qb_logger.h"
#include "startup.h"
#include "ui/startup/startup_sequence.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace corvane;
using core::QbLogger;
using testing::awaitTask;
using testing::FakeStartupServices;
using testing::FakeStartupView;
using ui::StartupSequence;
using update::AppUpdateProgress;
using update::AppUpdateState;
using workspace::ToolCheckItemStatus;

namespace {

// Without an asset the result still reports 1.9.0 as newer than 1.8.2, but there is nothing to
// install; this is what tells the two workspace cases apart.
update::AppVersionCheckResult newerVersion(bool withAsset)
{
    update::AppVersionCheckResult result { QStringLiteral("1.8.2"), QStringLiteral("1.9.0"), true, std::nullopt };
    if (withAsset) {
        update::RemoteAppUpdateAsset asset;
        asset.fileName = QStringLiteral("Corvane App.dmg");
        result.asset = asset;
    }
    return result;
}

AppUpdateProgress updateEvent(AppUpdateState state, std::optional<QString> message = std::nullopt)
{
    AppUpdateProgress event;
    event.state = state;
    event.message = std::move(message);
    return event;
}

} // namespace

// The start-up sequence against fake services and a fake screen: which
// services it calls in which order, what the status line shows, what it
// logs and how it leaves.
class TestStartupSequence : public QObject {
    Q_OBJECT
private:
    std::shared_ptr<FakeStartupServices> m_services;
    std::shared_ptr<FakeStartupView> m_view;
    // Everything the log sink received since init(), at all levels and in order of arrival.
    QList<QbLogger::Record> m_records;

    void run()
    {
        // The coroutine works on this local object, which is enough because awaitTask() returns
        // only when the run has ended.
        StartupSequence sequence(FakeStartupServices::of(m_services), m_view);
        awaitTask(sequence.run());
    }

    // Matches the level exactly, so an info record never shows up among the errors.
    QStringList logs(QbLogger::Level level) const
    {
        QStringList messages;
        for (const QbLogger::Record& record : m_records)
            if (record.level == level)
                messages.append(record.message);
        return messages;
    }

    // The one departure of the run.
    const ui::StartupDeparture& departure() const
    {
        // QCOMPARE cannot be used here: it leaves by a plain return, and this function has to
        // return a reference. Both a sequence that never left and one that left twice end the test
        // program.
        if (m_view->departures.size() != 1)
            qFatal("expected one departure, got %d", int(m_view->departures.size()));
        return m_view->departures.first();
    }

    // The calls of the tool check's follow-ups, in order.
    QStringList followUps() const
    {
        QStringList calls;
        // The fake writes a call as its name followed by its arguments, so "cv " and "git|" are
        // matched as prefixes, while "trust" has no arguments and is matched whole.
        for (const QString& call : m_services->calls)
            if (call.startsWith(QLatin1String("cv ")) || call == QLatin1String("trust")
                || call.startsWith(QLatin1String("git|")))
                calls.append(call);
        return calls;
    }

    // The blanks around the id and the path are deliberate. The tests expect "selectOrganization
    // ws-1" and a token file found under the bare path, so both values must be trimmed. An empty
    // path becomes two blanks and must count as no path.
    void setWorkspaceMode(const QString& tokenPath)
    {
        m_services->context.mode = core::WorkspaceRuntimeMode::workspace;
        m_services->context.workspaceCorvaneId = QStringLiteral(" ws-1 ");
        m_services->context.bootstrapTokenPath = QStringLiteral(" ") + tokenPath + QStringLiteral(" ");
    }

private Q_SLOTS:
    void init()
    {
        m_services = std::make_shared<FakeStartupServices>();
        m_view = std::make_shared<FakeStartupView>();
        m_records.clear();
        // The sink is global and captures this test object, so cleanup() has to take it out again.
        QbLogger::setSinkForTesting([this](const QbLogger::Record& record) { m_records.append(record); });
    }
    void cleanup() { QbLogger::setSinkForTesting({}); }

    // Stored tool statuses spare the tool check, so no status line is ever set and the screen
    // keeps its own preparing text.
    void localWithStoredToolsShowsOnlyThePreparingLineAndOffersTheUpdate()
    {
        m_services->storedSession = true;
        m_services->pendingUpdateFailure = true;
        // Local mode never installs on its own, asset or not.
        m_services->updateResult = newerVersion(true);
        run();

        // The whole list is compared, which also proves that installUpdate was not called although
        // the result carries an asset.
        QCOMPARE(m_services->calls,
            QStringList({ "checkForUpdate", "loadContext", "restoreSession", "hasPersistedToolStatuses",
                "consumePendingUpdateFailure" }));
        QVERIFY(m_view->statuses.isEmpty());
        QVERIFY(!departure().failed);
        QVERIFY(departure().isSignedIn());
        QVERIFY(departure().versionCheckResult);
        QCOMPARE(departure().versionCheckResult->latestVersionLabel, QStringLiteral("1.9.0"));
        QVERIFY(departure().previousUpdateFailed);
        QVERIFY(m_records.isEmpty());
    }

    // Without a session the sequence does not even ask whether tool statuses are stored.
    void withoutASessionNeitherToolCheckNorTrustRuns()
    {
        run();
        QCOMPARE(m_services->calls,
            QStringList({ "checkForUpdate", "loadContext", "restoreSession", "consumePendingUpdateFailure" }));
        QVERIFY(m_view->statuses.isEmpty());
        QVERIFY(!departure().failed);
        QVERIFY(!departure().isSignedIn());
        QVERIFY(!departure().versionCheckResult);
        QVERIFY(!departure().previousUpdateFailed);
    }

    void theFirstRunToolCheckShowsItsRowsAndSetsUpGit()
    {
        m_services->storedSession = true;
        m_services->persistedToolStatuses = false;
        run();

        // One general line, one line for each tool the stream reports, and the Git line for the
        // last follow-up. The cv install and the trust settings show no line of their own.
        QCOMPARE(m_view->statuses,
            QStringList(
                { "Entwicklertools werden geprüft…", "Prüfe Homebrew…", "Prüfe Git…", "Git wird konfiguriert…" }));
        // The identity is trimmed; the e-mail is also the credential user.
        QCOMPARE(m_services->checkIdentities.size(), 1);
        QCOMPARE(m_services->checkIdentities.first().name(), QStringLiteral("Lena Berger"));
        QCOMPARE(m_services->checkIdentities.first().email(), QStringLiteral("lena.berger@example.test"));
        QCOMPARE(followUps(),
            QStringList({ "cv 2", "trust", "git|lena.berger@example.test|lena.berger@example.test|Lena Berger|2" }));
        QVERIFY(departure().isSignedIn());
        QVERIFY(m_records.isEmpty());
    }

    // Each row disturbs one thing in the first-run check. The expected follow-ups show which of
    // them still run, and error is the one message logged, or empty for none.
    void toolCheckFollowUps_data()
    {
        QTest::addColumn<bool>("endsEarly");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("followUps");
        QTest::addColumn<QString>("error");

        const QString git = QStringLiteral("git|lena.berger@example.test|lena.berger@example.test|Lena Berger|2");
        // A stream that closes without its final event counts as a failed check: cv and Git are
        // left out, but the trust settings are still written.
        QTest::newRow("the stream ends before its final event")
            << true << "lena.berger@example.test" << QStringList() << QStringList({ "trust" })
            << "[Startup] Tool check failed";
        // The blank address is trimmed to nothing, so Git is not set up. That is a normal case and
        // logs no error.
        QTest::newRow("a name without an e-mail")
            << false << " " << QStringList() << QStringList({ "cv 2", "trust" }) << QString();
        // In this row and the two below a follow-up fails. The fake records the call all the same,
        // so the list stays complete and shows that one failure does not keep the next follow-up
        // from running.
        QTest::newRow("the cv install fails")
            << false << "lena.berger@example.test" << QStringList({ "cv" }) << QStringList({ "cv 2", "trust", git })
            << "[Startup] cv CLI auto-install failed";
        QTest::newRow("the trust settings fail")
            << false << "lena.berger@example.test" << QStringList({ "trust" }) << QStringList({ "cv 2", "trust", git })
            << "[Startup] editor trust settings failed";
        QTest::newRow("Git fails") << false << "lena.berger@example.test" << QStringList({ "git" })
                                   << QStringList({ "cv 2", "trust", git }) << "[Startup] Git auto-config failed";
    }
    void toolCheckFollowUps()
    {
        QFETCH(bool, endsEarly);
        QFETCH(QString, email);
        QFETCH(QStringList, failing);
        QFETCH(QString, error);
        m_services->storedSession = true;
        m_services->persistedToolStatuses = false;
        m_services->signedInUser.email = email;
        m_services->failing = failing;
        // Keeps the first two events, which end with the Homebrew line; the stream then closes
        // before the final one.
        if (endsEarly)
            m_services->toolEvents = m_services->toolEvents.mid(0, 2);
        run();

        // QTEST reads the expected column itself. Fetching it with QFETCH would declare a local
        // named followUps that hides the member function.
        QTEST(followUps(), "followUps");
        // The Git status line appears exactly when the Git set-up is the last follow-up. last()
        // needs a filled list, which the check above ensures, as every row expects at least
        // "trust".
        QCOMPARE(m_view->statuses.contains(StartupSequence::gitStatus), followUps().last().startsWith("git|"));
        QCOMPARE(m_services->checkIdentities.first().email(), email.trimmed());
        QCOMPARE(logs(QbLogger::Level::error), error.isEmpty() ? QStringList() : QStringList({ error }));
        // Besides its fixed message the record must carry the cause in errorText.
        if (!error.isEmpty())
            QVERIFY(!m_records.first().errorText.isEmpty());
        // None of them stops the start.
        QVERIFY(!departure().failed);
        QVERIFY(departure().isSignedIn());
    }

    // The stream is left open after two events, so the sequence is caught in the middle of the
    // tool check while the view goes away.
    void aScreenGoneDuringTheCheckEndsThePreparation()
    {
        m_services->storedSession = true;
        m_services->persistedToolStatuses = false;
        m_services->toolEvents = m_services->toolEvents.mid(0, 2);
        m_services->closeToolStream = false;
        // The run() helper would wait for the end, so the task is started here and awaited only
        // after the view is gone. The sequence is declared first and so outlives its task.
        StartupSequence sequence(FakeStartupServices::of(m_services), m_view);
        QCoro::Task<> running = sequence.run();
        QTRY_COMPARE(m_view->statuses.size(), 2);
        QCOMPARE(m_view->statuses.last(), QStringLiteral("Prüfe Homebrew…"));

        // Set before the next events are added, so that each of them meets a view that is no
        // longer shown.
        m_view->shown = false;
        // With a shown view this event would bring the Git line, as in the first-run test.
        m_services->toolStream.add(m_services->usualToolCheck().at(2));
        m_services->toolStream.add(m_services->usualToolCheck().at(3));
        m_services->toolStream.close();
        awaitTask(std::move(running));

        // Still the two lines from before, and no follow-up, although the events went on arriving.
        QCOMPARE(m_view->statuses.size(), 2);
        QVERIFY(followUps().isEmpty());
        // The rest of the sequence runs, but it leaves the screen alone.
        QCOMPARE(m_services->calls.last(), QStringLiteral("consumePendingUpdateFailure"));
        QVERIFY(m_view->departures.isEmpty());
    }

    // The rows vary the token file and the answer to the exchange. A session is stored in each of
    // them, so a restore succeeds wherever the sequence gets that far.
    void workspaceBootstrap_data()
    {
        QTest::addColumn<QString>("token"); // "<missing>", "<folder>" or the file's text
        QTest::addColumn<bool>("exchangeAnswer");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("folderReplacesTokenOnExchange");
        QTest::addColumn<QStringList>("calls"); // "exchange" stands for the exchange with its arguments
        QTest::addColumn<bool>("tokenStays");
        QTest::addColumn<bool>("failed");

        // The calls that follow once there is a session and its organisation is selected,
        // whichever way the session came about.
        const QStringList afterRestore { "hasPersistedToolStatuses", "ensureWorkspaceDefaults", "loadSnapshot",
            "startAgent", "consumePendingUpdateFailure" };
        const QStringList head { "checkForUpdate", "loadContext", "configureWorkspaceBackendUrl" };
        // The two ways to a session differ in their first call only: restoreSession without a
        // usable token, the exchange with one.
        const QStringList restoring = QStringList { "restoreSession", "selectOrganization ws-1" } + afterRestore;
        const QStringList exchanged = QStringList { "exchange", "selectOrganization ws-1" } + afterRestore;

        // The text is empty after trimming, so no exchange is tried, and the file is left where it
        // is.
        QTest::newRow("a token of blanks is no token")
            << " \n\t" << true << QString() << false << head + restoring << true << false;
        QTest::newRow("no token file") << "<missing>" << true << QString() << false << head + restoring << false
                                       << false;
        // The exchange answers false, so the stored session is restored after it and the token
        // file is kept.
        QTest::newRow("a refused token stays")
            << " tok-1 \n"
            << false << QString() << false << head + QStringList("exchange") + restoring << true << false;
        QTest::newRow("a used token goes and no restore follows")
            << " tok-1 \n"
            << true << QString() << false << head + exchanged << false << false;
        // Unlike a refusal, an exchange that raises ends the run: no restore, no agent, and not
        // even the look for a failed earlier update.
        QTest::newRow("a transport error skips the rest")
            << "tok-1" << true << "exchange" << false << head + QStringList("exchange") << true << true;
        // A folder at the token's path exists but cannot be read as a file. The run fails before
        // any exchange, and tokenStays is true because the folder is still there.
        QTest::newRow("an unreadable token file") << "<folder>" << true << QString() << false << head << true << true;
        // One rule with the pre-UI start and the agent: logged, the session
        // stays and the start goes on.
        QTest::newRow("a used token that cannot be deleted")
            << "tok-1" << true << QString() << true << head + exchanged << true << false;
        // The list exchanged has seven calls. The first six end with startAgent, so
        // consumePendingUpdateFailure is missing after the failure. The token is gone by then, as
        // it is deleted before the agent starts.
        QTest::newRow("a failing agent start")
            << "tok-1" << true << "agent" << false << head + exchanged.mid(0, 6) << false << true;
    }
    void workspaceBootstrap()
    {
        QFETCH(QString, token);
        QFETCH(bool, exchangeAnswer);
        QFETCH(QString, failing);
        QFETCH(bool, folderReplacesTokenOnExchange);
        QFETCH(QStringList, calls);
        QFETCH(bool, tokenStays);
        QFETCH(bool, failed);

        QTemporaryDir folder;
        const QString tokenPath = folder.filePath(QStringLiteral("workspace-bootstrap.token"));
        if (token == QLatin1String("<folder>")) {
            QVERIFY(QDir().mkpath(tokenPath));
        } else if (token != QLatin1String("<missing>")) {
            // The file closes at the end of this block, so its text is on disk before the sequence
            // reads it.
            QFile file(tokenPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(token.toUtf8());
        }
        // The fake runs this in the middle of the exchange, when the token has already been read.
        // A folder with something in it then stands at the path, which cannot be deleted like a
        // file.
        if (folderReplacesTokenOnExchange) {
            m_services->duringExchange = [tokenPath] {
                QFile::remove(tokenPath);
                QDir().mkpath(tokenPath + QStringLiteral("/inside"));
            };
        }
        setWorkspaceMode(tokenPath);
        m_services->exchangeAnswer = exchangeAnswer;
        m_services->storedSession = true;
        m_services->failing = QStringList(failing);
        // Without an asset no automatic update starts, so the expected lists need no
        // installUpdate.
        m_services->updateResult = newerVersion(false);
        run();

        // Replaces the short word in the table by the recorded call. The token text " tok-1 \n"
        // must arrive as "tok-1", and the device identifier is asked for here because the table
        // cannot fix it. No other expected call contains the word.
        calls.replaceInStrings(
            QStringLiteral("exchange"), QStringLiteral("exchange tok-1 ") + workspaceDeviceIdentifier());
        QCOMPARE(m_services->calls, calls);
        // exists() is also true for a folder, which the two rows with a folder at this path rely
        // on.
        QCOMPARE(QFileInfo::exists(tokenPath), tokenStays);
        QCOMPARE(departure().failed, failed);
        // No dialog in workspace mode, and none after a failure.
        QVERIFY(!departure().versionCheckResult);
        if (failed) {
            QCOMPARE(logs(QbLogger::Level::error), QStringList({ "[Startup] Exception during bootstrap" }));
            QVERIFY(!m_records.first().errorText.isEmpty());
        } else {
            const QStringList errors = logs(QbLogger::Level::error);
            if (folderReplacesTokenOnExchange) {
                QCOMPARE(errors.size(), 1);
                QVERIFY(errors.first().startsWith(
                    QStringLiteral("[AuthSession] The used workspace bootstrap token file could not be deleted")));
            } else {
                QVERIFY(m_records.isEmpty());
            }
            // With a session the agent gets the loaded snapshot; compare the test below, where it
            // starts without one.
            QVERIFY(m_services->agentSnapshot);
            QCOMPARE(m_services->agentSnapshot->workspaceRoot(), QStringLiteral("/workspace"));
        }
    }

    // The path is blank, so no exchange is tried, and the restore finds no session. Selecting the
    // organisation, asking for tool statuses and loading the snapshot all drop out, but the agent
    // still starts.
    void workspaceWithoutASessionStartsTheAgentWithoutSnapshot()
    {
        setWorkspaceMode(QString());
        run();
        QCOMPARE(m_services->calls,
            QStringList({ "checkForUpdate", "loadContext", "configureWorkspaceBackendUrl", "restoreSession",
                "ensureWorkspaceDefaults", "startAgent", "consumePendingUpdateFailure" }));
        QVERIFY(!m_services->agentSnapshot);
        QVERIFY(!departure().isSignedIn());
    }

    void workspaceAutoUpdate_data()
    {
        QTest::addColumn<bool>("withAsset");
        QTest::addColumn<bool>("installRaises");
        QTest::addColumn<QList<AppUpdateProgress>>("events");
        QTest::addColumn<QStringList>("errors");

        // Reading must stop at the first failed event; if the second were read too, its message
        // would reach the log and break the comparison.
        const QList<AppUpdateProgress> failedInstall { updateEvent(AppUpdateState::downloading),
            updateEvent(AppUpdateState::failed, QStringLiteral("Checksum mismatch.")),
            updateEvent(AppUpdateState::failed, QStringLiteral("never read")) };
        QTest::newRow("a failed install is logged")
            << true << false << failedInstall
            << QStringList({ "[Startup] Workspace auto-update failed: Checksum mismatch." });
        // The last event is installing, with no event for success. A stream that simply ends is
        // therefore no error.
        QTest::newRow("a stream that ends without failure")
            << true << false
            << QList<AppUpdateProgress>({ updateEvent(AppUpdateState::downloading),
                   updateEvent(AppUpdateState::verifying), updateEvent(AppUpdateState::installing) })
            << QStringList();
        // Raising is logged with a message of its own, apart from a failure that the stream
        // reports.
        QTest::newRow("an install that raises")
            << true << true << QList<AppUpdateProgress>() << QStringList({ "[Startup] Workspace auto-update error" });
        // Uses the failing events on purpose: if the install were started without an asset, an
        // error would be logged.
        QTest::newRow("no download for this machine") << false << false << failedInstall << QStringList();
    }
    void workspaceAutoUpdate()
    {
        QFETCH(bool, withAsset);
        QFETCH(bool, installRaises);
        QFETCH(QList<AppUpdateProgress>, events);
        setWorkspaceMode(QString());
        m_services->storedSession = true;
        m_services->updateResult = newerVersion(withAsset);
        m_services->updateEvents = events;
        if (installRaises)
            m_services->failing = QStringList { QStringLiteral("installUpdate") };
        run();

        QTEST(logs(QbLogger::Level::error), "errors");
        QCOMPARE(m_services->calls.contains(QStringLiteral("installUpdate Corvane App.dmg")), withAsset);
        // Written before the outcome is known, so it also appears when the install fails or
        // raises.
        QCOMPARE(logs(QbLogger::Level::info),
            withAsset ? QStringList({ "[Startup] Workspace auto-update 1.8.2 -> 1.9.0" }) : QStringList());
        // The update line is the only status here, since the stored tool statuses keep the tool
        // check from running.
        QCOMPARE(m_view->statuses, withAsset ? QStringList({ StartupSequence::autoUpdateStatus }) : QStringList());
        // The start goes on as usual, without a dialog.
        QVERIFY(!departure().failed);
        QVERIFY(departure().isSignedIn());
        QVERIFY(!departure().versionCheckResult);
    }
};

CORVANE_TEST_MAIN(TestStartupSequence)
#include "tst_startup_sequence.moc"
