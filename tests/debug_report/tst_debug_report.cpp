/*
 * Checks what support gets when a tool installation fails: the report text, its file name and
 * file, the mail with its link, and showing the file in the file manager. Most tests push a job
 * with chosen log lines through a real install queue and hand the resulting task to the report
 * service. Queue and service read the same fixed clock, so whole texts can be compared literally.
 * The app version is set once before the first test, while overridden build settings are dropped
 * after each one.
 */
#include "core/app_exception.h"
#include "core/app_version_info.h"
#include "core/build_settings.h"
#include "debug_report/debug_report_exception.h"
#include "debug_report/support_debug_service.h"
#include "support/await_task.h"
#include "support/test_environment.h"
#include "workspace/queue/tool_install_queue_service.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using corvane::testing::awaitTask;
using namespace corvane::debug_report;
using namespace corvane::workspace;
using corvane::core::BuildSettings;
using TaskPtr = ToolInstallQueueService::TaskPtr;

namespace {

// Lets the queue catch up with what a session has sent. Handling one event can post another, so
// several rounds are run instead of one.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The marker for a file that can't be opened keeps a missing file from passing as an empty one.
QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    return QString::fromUtf8(file.readAll());
}

// The file is closed before it is made executable, so the whole script is on disk by the time
// something starts it.
void writeExecutable(const QString& path, const QByteArray& script)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script);
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

} // namespace

// The tests share one queue, and an unfinished job holds up the jobs behind it, so each test has
// to leave its jobs finished or cancelled.
class TestDebugReport : public QObject {
    Q_OBJECT
private:
    // The 250 milliseconds appear in report times as 10:00:05.250 but not in file names, which
    // stop at the second.
    QDateTime m_now = QDateTime(QDate(2026, 3, 1), QTime(10, 0, 5, 250));
    // The clock reads m_now through this, so m_now is declared first and outlives the queue.
    ToolInstallQueueService m_queue { [this]() { return m_now; } };

    // Builds a new service per call, so nothing is carried from one call to the next; a text
    // depends on the task and m_now alone.
    SupportDebugService service() const
    {
        return SupportDebugService(corvane::workspace::ProcessContext(), [this]() { return m_now; });
    }

    // A failed job of the queue whose session sent the given lines, the last
    // one as the failure.
    TaskPtr failedTask(const QString& label, const QString& executable, const QStringList& messages)
    {
        // The queue gets the session through a callback, while the reporter stays here to play the
        // installer. The messages must hold at least one entry, because last() is taken without a
        // check.
        auto [session, reporter] = ToolInstallSession::create(QStringLiteral("Installation abgebrochen."));
        const TaskPtr task = m_queue.enqueue(
            label, [session]() { return session; }, DeveloperToolStatus({ .name = label, .executable = executable }));
        // Stops one short of the end: of three messages, the first two are sent as progress and
        // the third goes to fail().
        for (qsizetype i = 0; i + 1 < messages.size(); ++i)
            reporter.emitProgress(messages.at(i));
        reporter.fail(messages.last());
        // Without this the task could still lack its log lines and final state when the caller
        // reads it.
        settle();
        return task;
    }

private Q_SLOTS:
    // Reports and mails join the two parts with a hyphen, as 1.8.2-57.
    void initTestCase() { corvane::core::AppVersionInfo::initialize(QStringLiteral("1.8.2"), QStringLiteral("57")); }
    void cleanup() { BuildSettings::overrideForTesting(std::nullopt); }

    void reportFileName_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("code-server") << "code-server"
                                     << "debug-code-server-2026-03-01T10-00-05.txt";
        QTest::newRow("slash and dot") << "asdf/plugin.x"
                                       << "debug-asdf_plugin_x-2026-03-01T10-00-05.txt";
        // The blank and the umlaut each turn into one underscore, while the hyphen, the underscore
        // and the digit stay. The two underscores before the 9 are the replaced umlaut and the one
        // that was there, so replacement goes by character, not by UTF-8 byte.
        QTest::newRow("blank and umlaut") << "a b-ü_9"
                                          << "debug-a_b-__9-2026-03-01T10-00-05.txt";
    }
    void reportFileName()
    {
        QFETCH(QString, executable);
        QFETCH(QString, expected);
        QCOMPARE(SupportDebugService::reportFileName(executable, m_now), expected);
    }

    void reportText()
    {
        const TaskPtr task = failedTask(QStringLiteral("Git installieren"), QStringLiteral("git"),
            { QStringLiteral("Starte: Git installieren"), QStringLiteral("curl -H 'Authorization: Bearer s3cr3t' …"),
                QStringLiteral("Fehlgeschlagen bei: Git installieren (Exit-Code 3)") });
        // The clock stands still, so creation, start, end and log lines carry the same time. Only
        // the system's name and the locale come from the machine running the test. The bearer
        // token of the second message must come out as [redacted] with the rest of its line
        // intact.
        const QString expected = QStringLiteral("Corvane – Corvane App Debug-Report\n") + QString(50, '=') + "\n"
            + "Erstellt am: 2026-03-01T10:00:05.250\n" + "App-Version: 1.8.2-57\n" + "Betriebssystem: macos\n"
            + "OS-Version: " + QSysInfo::prettyProductName() + "\n" + "Locale: " + QLocale::system().name() + "\n"
            + "\n" + "Tool: Git installieren (git)\n" + "Status: failure\n" + "Gestartet: 2026-03-01T10:00:05.250\n"
            + "Beendet: 2026-03-01T10:00:05.250\n" + "\n" + "Installationsprotokoll:\n" + QString(50, '-') + "\n"
            + "[10:00:05.250] [running] Starte: Git installieren\n"
            + "[10:00:05.250] [running] curl -H 'Authorization: Bearer [redacted]' …\n"
            + "[10:00:05.250] [failure] Fehlgeschlagen bei: Git installieren (Exit-Code 3)\n";
        QCOMPARE(service().buildDebugReport(*task), expected);
    }

    void jobNeverStarted()
    {
        // This session stays open until succeed() below, which keeps the second job waiting.
        auto [blocking, reporter] = ToolInstallSession::create(QStringLiteral("Installation abgebrochen."));
        m_queue.enqueue(
            "running", [blocking]() { return blocking; }, DeveloperToolStatus({ .executable = "a" }));
        const TaskPtr waiting = m_queue.enqueue(
            "waiting", []() { return ToolInstallSession::create(std::nullopt).first; },
            DeveloperToolStatus({ .executable = "b" }));
        // A job that hasn't started has no times, so dashes stand in for them, and no log, so the
        // report ends with the rule under the heading.
        const QString report = service().buildDebugReport(*waiting);
        QVERIFY(report.contains(QStringLiteral("\nStatus: queued\nGestartet: -\nBeendet: -\n")));
        QVERIFY(report.endsWith(QString(50, '-') + "\n"));
        // Cancelled before the first job succeeds, so that its end doesn't start this one; the
        // reporter of its session is dropped on creation and could never finish it.
        m_queue.cancel(waiting);
        reporter.succeed("ok");
        settle();
    }

    void longLogs()
    {
        QStringList messages;
        for (int i = 1; i <= 25; ++i)
            messages.append(QStringLiteral("line %1").arg(i));
        // 24 lines arrive as progress and the last one as the failure.
        const TaskPtr task = failedTask(QStringLiteral("Docker installieren"), QStringLiteral("docker"), messages);
        const QString report = service().buildDebugReport(*task);
        QCOMPARE(report.count(QStringLiteral("] line ")), 25);
        const QString body = service().buildMailBody(QStringLiteral("/tmp/debug.txt"), *task);
        QVERIFY(!body.contains(QStringLiteral("- line 5\n")));
        QVERIFY(body.endsWith(QStringLiteral("Letzte Log-Zeilen:\n- line 6\n- line 7\n- line 8\n- line 9\n- line 10\n"
                                             "- line 11\n- line 12\n- line 13\n- line 14\n- line 15\n- line 16\n"
                                             "- line 17\n- line 18\n- line 19\n- line 20\n- line 21\n- line 22\n"
                                             "- line 23\n- line 24\n- line 25")));
    }

    void mailBody()
    {
        // With a single message there is no progress, and the failure is the whole log. The mail
        // lists it without the time and status that the report puts in front.
        const TaskPtr task = failedTask(QStringLiteral("cv CLI installieren"), QStringLiteral("cv"),
            { QStringLiteral("Fehlgeschlagen bei: cv CLI aktualisieren (Exit-Code 1)") });
        const QString expected
            = QStringLiteral("Hallo Support-Team,\n\nbei der Installation von \"cv CLI installieren\" in der "
                             "Corvane App ist ein Fehler aufgetreten.\n\nApp-Version: 1.8.2-57\nSystem: macos (")
            + QSysInfo::prettyProductName()
            + QStringLiteral(")\nTool: cv CLI installieren (cv)\n\nDebug-Datei (bitte als Anhang "
                             "beifügen):\n/home/u/debug.txt\n\nLetzte Log-Zeilen:\n- "
                             "Fehlgeschlagen bei: cv CLI aktualisieren (Exit-Code 1)");
        QCOMPARE(service().buildMailBody(QStringLiteral("/home/u/debug.txt"), *task), expected);
    }

    void mailBodyLimit_data()
    {
        // The two lengths sit on either side of the limit: 1800 characters pass unchanged, one
        // more causes a cut.
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("cut");
        QTest::newRow("1800 stays whole") << 1800 << false;
        QTest::newRow("1801 is cut") << 1801 << true;
    }
    void mailBodyLimit()
    {
        QFETCH(int, length);
        QFETCH(bool, cut);
        const TaskPtr task
            = failedTask(QStringLiteral("Xcode installieren"), QStringLiteral("xcode"), { QStringLiteral("failed") });
        // Pad the file path so that the body has exactly the wanted length.
        const int base = service().buildMailBody(QString(), *task).size();
        const QString whole = service().buildMailBody(QString(length - base, QLatin1Char('p')), *task);
        if (!cut) {
            QCOMPARE(whole.size(), 1800);
            QVERIFY(whole.endsWith(QStringLiteral("- failed")));
            return;
        }
        // Of 1801 characters the first 1800 stay, which loses the d of "failed". The line break
        // and the ellipsis come on top, so the result has 1802.
        QCOMPARE(whole.size(), 1800 + 2);
        QVERIFY(whole.endsWith(QStringLiteral("- faile\n…")));
    }

    void mailtoUri()
    {
        BuildSettings::overrideForTesting(BuildSettings().setSupportEmail(QStringLiteral("support@example.test")));
        // The ampersand and the percent sign would break the link if they went in unencoded: the
        // first would end the body after "Git ", the second would look like the start of an
        // escape.
        const TaskPtr task = failedTask(QStringLiteral("Git installieren"), QStringLiteral("git"),
            { QStringLiteral("Fehlgeschlagen bei: Git & Co (100%)") });
        const QString file = QStringLiteral("/home/u/.config/corvane/support/debug-git.txt");
        const QUrl uri = service().buildMailtoUri(file, *task);
        QCOMPARE(uri.scheme(), QStringLiteral("mailto"));
        QCOMPARE(uri.path(), QStringLiteral("support@example.test"));
        // Checked in encoded form, because a decoded URL would hide how blanks and the dash were
        // written.
        const QString encoded = QString::fromUtf8(uri.toEncoded());
        QVERIFY2(encoded.startsWith(QStringLiteral("mailto:support@example.test?subject=Corvane%20App%3A%20Installation"
                                                   "%20fehlgeschlagen%20%E2%80%93%20Git%20installieren&body=Hallo%20")),
            qPrintable(encoded));
        // In a mailto link a plus stands for itself, so blanks have to be written as %20.
        QVERIFY(!encoded.contains(QLatin1Char('+')));
        const QUrlQuery query(uri);
        // Decoding the link must give back the same body that buildMailBody() returns on its own.
        QCOMPARE(
            query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), service().buildMailBody(file, *task));
    }

    void mailtoUriNeedsTheSupportAddress()
    {
        // A setting that is no mail address must raise an error instead of yielding a link without
        // a usable recipient.
        BuildSettings::overrideForTesting(BuildSettings().setSupportEmail(QStringLiteral("not-configured")));
        const TaskPtr task = failedTask(QStringLiteral("Git installieren"), QStringLiteral("git"), { "failed" });
        QVERIFY_THROWS_EXCEPTION(corvane::core::StateError, service().buildMailtoUri(QStringLiteral("/x"), *task));
    }

    void encodeMailtoQuery_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank") << "a b"
                               << "k=a%20b";
        QTest::newRow("separators") << "x&y=z?#/"
                                    << "k=x%26y%3Dz%3F%23%2F";
        QTest::newRow("plus and percent") << "1+1=100%"
                                          << "k=1%2B1%3D100%25";
        // These marks stay as they are, the same set that encodeURIComponent leaves alone in
        // JavaScript.
        QTest::newRow("kept marks") << "-_.!~*'()"
                                    << "k=-_.!~*'()";
        // Escapes are per UTF-8 byte: two for the umlaut, one for the line break and three for the
        // ellipsis.
        QTest::newRow("umlaut and line break") << "ü\n…"
                                               << "k=%C3%BC%0A%E2%80%A6";
    }
    void encodeMailtoQuery()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(SupportDebugService::encodeMailtoQuery({ { QStringLiteral("k"), value } }), expected);
        // Keys are encoded like values, and the pairs keep the order in which they were given.
        QCOMPARE(
            SupportDebugService::encodeMailtoQuery({ { "a b", "1" }, { "c", "2" } }), QStringLiteral("a%20b=1&c=2"));
    }

    // The clock doesn't move between the calls, so the three reports want the same name and the
    // later ones must step aside with -2 and -3. The permission check masks out the user bits,
    // which Qt reports in addition to the owner bits.
    void writesReportsWithoutReplacingAnother()
    {
        const TaskPtr first = failedTask(QStringLiteral("Git installieren"), QStringLiteral("git"), { "first" });
        const TaskPtr second = failedTask(QStringLiteral("Git installieren"), QStringLiteral("git"), { "second" });
        const QString folder = QDir::homePath() + QStringLiteral("/.config/corvane/support");
        QCOMPARE(SupportDebugService::supportDirectoryPath(), folder);

        const QString firstPath = service().writeDebugReport(*first);
        QCOMPARE(firstPath, folder + QStringLiteral("/debug-git-2026-03-01T10-00-05.txt"));
        const QString secondPath = service().writeDebugReport(*second); // the same second
        QCOMPARE(secondPath, folder + QStringLiteral("/debug-git-2026-03-01T10-00-05-2.txt"));
        const QString thirdPath = service().writeDebugReport(*second);
        QCOMPARE(thirdPath, folder + QStringLiteral("/debug-git-2026-03-01T10-00-05-3.txt"));
        QVERIFY(readFile(firstPath).endsWith(QStringLiteral("] [failure] first\n")));
        // Building the text again gives the same result only because the creation time comes from
        // the fixed clock.
        QCOMPARE(readFile(secondPath), service().buildDebugReport(*second));
        // Private to the user: 0600, whatever the umask allows.
        for (const QString& path : { firstPath, secondPath, thirdPath })
            QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void unwritableSupportFolderRaises()
    {
        QTemporaryDir home;
        const QByteArray previous = qgetenv("HOME");
        // A home of its own lets this test block the folder without touching the reports of the
        // others.
        qputenv("HOME", QFile::encodeName(home.path()));
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/.config/corvane")));
        // A plain file in the folder's place makes creating it fail whatever rights the user
        // running the test has.
        QFile blocker(home.path() + QStringLiteral("/.config/corvane/support"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs
        blocker.close();
        const TaskPtr task = failedTask(QStringLiteral("Git installieren"), QStringLiteral("git"), { "failed" });
        QVERIFY_THROWS_EXCEPTION(DebugReportException, service().writeDebugReport(*task));
        qputenv("HOME", previous);
    }

    void supportFolderWithoutHome()
    {
        const QByteArray previous = qgetenv("HOME");
        qunsetenv("HOME");
        // Without HOME the path falls back to the working directory. Only the path is asked for,
        // so nothing is written there.
        QCOMPARE(SupportDebugService::supportDirectoryPath(), QStringLiteral("./.config/corvane/support"));
        qputenv("HOME", previous);
    }

    void revealRunsOpenWithItsOwnHomeAndPath_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("expected");
        QTest::newRow("exit 0") << 0 << true << true;
        QTest::newRow("exit 1") << 1 << true << false;
        // The script isn't written in this row, so its exit code plays no part.
        QTest::newRow("not found") << 0 << false << false;
    }
    void revealRunsOpenWithItsOwnHomeAndPath()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, installed);
        QFETCH(bool, expected);
        QTemporaryDir root;
        const QString bin = root.path() + QStringLiteral("/bin");
        const QString childHome = root.path() + QStringLiteral("/child-home");
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(childHome));
        if (installed)
            writeExecutable(bin + QStringLiteral("/open"),
                "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/open-arguments\"\nexit " + QByteArray::number(exitCode)
                    + "\n");
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), childHome);
        // The test's folder comes first, so its script is found ahead of a system program with the
        // same name.
        environment.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
        const SupportDebugService reveal(
            corvane::workspace::ProcessContext(
                corvane::core::SystemPaths::system(), [environment] { return environment; }, std::chrono::seconds(10)),
            []() { return QDateTime::currentDateTime(); });
        // Blanks and quotes in the name show that the path arrives as one argument, not split or
        // altered by a shell.
        const QString path = QStringLiteral("/Users/u/.config/corvane/support/debug git 'x'.txt");
        QCOMPARE(awaitTask(reveal.revealInFileManager(path)), expected);
        // The script records its arguments before it exits, so they are checked in the row with
        // exit code 1 too. The double dash ends the options, so what follows is taken as a path.
        if (installed)
            QCOMPARE(readFile(childHome + QStringLiteral("/open-arguments")), QStringLiteral("-R\n--\n") + path + "\n");
    }
};

CORVANE_TEST_MAIN(TestDebugReport)
#include "tst_debug_report.moc"
