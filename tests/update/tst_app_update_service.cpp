/*
 * Runs the update service from download to finished installation and checks the progress events,
 * the files on disk, the requests made and the exit codes. Each test gets a new tool kit, server,
 * download folder and service from init(); readEvents() then reads a session to its end and hands
 * over the list of events. For the installer, prepareInstallerTools() sets up fake commands that
 * can fail, or signal the script's shell, at a chosen step. A second service over the same folder
 * and preferences plays the next start of the app, which repairs and reports what an interrupted
 * or failed run left.
 */
#include "fake_tool_kit.h"
#include "fakes/http/fake_http_peer.h"
#include "fakes/http/raw_loopback_peer.h"
#include "support/await_task.h"
#include "support/network_threads.h"
#include "support/test_environment.h"

#include "core/shell_quote.h"
#include "core/system_paths.h"
#include "platform/plugins/memory_preference_store.h"
#include "update/app_update_exception.h"
#include "update/app_update_service.h"
#include "update/mac_os_update_script.h"
#include "workspace/process/child_process.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using namespace corvane;
using namespace corvane::update;
using corvane::testing::awaitTask;
using corvane::testing::FakeHttpPeer;
using corvane::testing::FakeToolKit;
using corvane::testing::networkThreads;
using corvane::testing::RawLoopbackPeer;
using corvane::testing::waitForThreadsToEnd;

namespace {

// The seed is fixed, so the same size gives the same bytes in each run, and a shorter result is
// the beginning of a longer one. Bodies and digests made by separate calls therefore agree.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

// The digest is in lower-case hex, the form the checksum message is compared with.
QString sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A process id that has surely ended: the installer's wait loop passes.
qint64 endedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("/bin/true"));
    process.waitForStarted();
    // The id has to be read between start and finish: QProcess reports 0 before the process runs
    // and again once it has ended. Waiting for the finish afterwards also reaps the process, so
    // that kill -0 on the id fails.
    const qint64 id = process.processId();
    process.waitForFinished();
    return id;
}

// Reads a session to its end; onEvent sees each event as it is read.
QCoro::Task<QList<AppUpdateProgress>> readEvents(
    AppUpdateSession session, std::function<void(const AppUpdateProgress&)> onEvent = {})
{
    QList<AppUpdateProgress> events;
    while (true) {
        // An empty value marks the end of the session. The session is a copy, yet a cancel on the
        // caller's copy still takes effect, which the cancel tests rely on.
        const std::optional<AppUpdateProgress> event = co_await session.progress.next();
        if (!event)
            break;
        // Recorded before the callback runs, because a callback may cancel the session or destroy
        // the service.
        events.append(*event);
        if (onEvent)
            onEvent(*event);
    }
    co_return events;
}

// Joins neighbouring events of the same state into one, as the number of download blocks varies.
// Downloading, downloading, verifying, installing becomes three states; a state that came back
// later would be listed again.
QList<AppUpdateState> statesOf(const QList<AppUpdateProgress>& events)
{
    QList<AppUpdateState> states;
    for (const AppUpdateProgress& event : events) {
        if (states.isEmpty() || states.last() != event.state)
            states.append(event.state);
    }
    return states;
}

} // namespace

// The update installer against a fake download server on 127.0.0.1 and, for
// the installer itself, fake hdiutil, ditto and open with real bash.
class TestAppUpdateService : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<FakeToolKit> m_kit;
    std::unique_ptr<FakeHttpPeer> m_server;
    // Codes passed to the service's exit callback. An empty list means the app would have gone on
    // running.
    QList<int> m_exits;
    // The service's temporary folder, in which each download gets a private folder of its own.
    QString m_downloads;
    // Handed to each service by pointer, so what one service stores is there for the one that
    // replaces it. init() does not clear it.
    platform::MemoryPreferenceStore m_preferences;
    std::unique_ptr<AppUpdateService> m_service;

    // Replaces the current service and keeps folder, preferences and exit list, which is how a
    // test plays a restart. The default cleanup delay of an hour leaves the downloaded files in
    // place for inspection; tests about stalls or clean-up pass short times.
    void makeService(std::chrono::milliseconds stall = std::chrono::seconds(10),
        std::chrono::milliseconds cleanup = std::chrono::hours(1))
    {
        AppUpdateService::Setup setup;
        setup.processContext = m_kit->processContext();
        setup.exit = [this](int code) { m_exits.append(code); };
        // Taken once and captured by value. The installer script waits for this process to end
        // before it touches the bundle, so an id that has already ended lets it start without
        // delay.
        const qint64 ended = endedProcessId();
        setup.processId = [ended] { return ended; };
        setup.temporaryFolder = m_downloads;
        setup.preferences = &m_preferences;
        setup.download.stall = stall;
        // The check in anInstallerThatCannotRunKeepsTheApp waits 100 ms, twice this delay, to be
        // sure that no exit was on its way; keep the two in step.
        setup.exitDelay = std::chrono::milliseconds(50);
        setup.cleanupDelay = cleanup;
        m_service = std::make_unique<AppUpdateService>(std::move(setup));
    }

    // Digest and size are taken from the body, so the asset is consistent by default and a test
    // spoils one field afterwards. The type decides how far an install goes: exe and deb end at
    // the host check, dmg goes on to the script.
    RemoteAppUpdateAsset asset(const QString& url, const QByteArray& body,
        AppUpdateInstallerType::Value type = AppUpdateInstallerType::dmg) const
    {
        RemoteAppUpdateAsset asset;
        asset.platform = QStringLiteral("macos");
        asset.arch = QStringLiteral("x64");
        asset.installerType = type;
        asset.fileName = QStringLiteral("Corvane App.dmg");
        asset.url = url;
        asset.sha256 = sha256Of(body);
        asset.sizeBytes = body.size();
        return asset;
    }

    // The files below the download root, relative to it.
    QStringList downloadedFiles() const
    {
        // Lists files but no folders, and no hidden entries, sorted by path. An empty list can
        // therefore still mean that an empty private folder is there.
        QStringList files;
        QDirIterator walk(m_downloads, QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext())
            files.append(QDir(m_downloads).relativeFilePath(walk.next()));
        files.sort();
        return files;
    }

    // What goes wrong in the installer's run.
    enum class InstallerFault {
        none,
        // The fake ditto creates the target folder, prints an error and exits with 1, so a begun
        // copy is left to clear away.
        copy,
        // The fake rm deletes one file of the bundle and then fails, leaving a damaged bundle
        // where it was working.
        removal,
        // The first mv onto the installed path fails; the next one, which puts the old bundle
        // back, goes through.
        moveIn,
        // A signal while the new version is copied, or after the installed
        // one went aside and before the new one took its place; kill: the
        // run ends there without a word.
        termDuringCopy,
        hupDuringCopy,
        termBetweenRenames,
        hupBetweenRenames,
        killBetweenRenames,
        // A signal or a kill just before or just after the new version is
        // moved into place.
        killBeforeMovingIn,
        // The new bundle is in place but the run had no chance to clean up after itself.
        killAfterMovingIn,
        termAfterMovingIn,
        // A moved-aside bundle of an earlier run that cannot be removed, and
        // an earlier copy that can.
        leftoverAside,
    };

    // Where the fake mv notes the process id of the run it killed.
    QString killedRunMark() const { return m_kit->path(QStringLiteral("/tmp/killed-run")); }
    // This name has no run suffix, whereas the current run's bundle goes aside under a name with
    // "-" and more after "corvane-previous". The two do not collide, and the pattern for the
    // current move does not match this one.
    QString leftoverAside() const
    {
        return m_kit->path(QStringLiteral("/Applications/.Corvane App.app.corvane-previous"));
    }

    // The installer's world: the tools its script runs, an Applications
    // folder with the installed version, and a temporary folder.
    void prepareInstallerTools(InstallerFault fault = InstallerFault::none)
    {
        // Replaces the commands that matter by fakes and links the harmless rest to the real
        // programs. The script runs in a real bash, so its traps, exit codes and signals behave as
        // they would outside the test. The fault picks at most one fake that misbehaves.
        m_kit->linkRealTools({ QStringLiteral("which"), QStringLiteral("mktemp"), QStringLiteral("find"),
            QStringLiteral("head"), QStringLiteral("basename"), QStringLiteral("rmdir"), QStringLiteral("sleep"),
            QStringLiteral("date"), QStringLiteral("touch") });
        m_kit->linkRealTools({ QStringLiteral("/bin/chmod") });
        m_kit->makeFolder(QStringLiteral("/tmp"));
        // The version file tells the bundles apart: "old" is installed here, the fake hdiutil
        // brings "new", and a leftover of an earlier run says "older".
        m_kit->makeFile(QStringLiteral("/Applications/Corvane App.app/Contents/version"), "old");
        m_kit->makeFile(QStringLiteral("/Applications/Corvane App.app/Contents/MacOS/Corvane App"), "binary");
        // attach puts a bundle at the mount point; detach empties it.
        m_kit->addTool(QStringLiteral("hdiutil"))
            .runs(QStringLiteral("if [[ $1 == attach ]]; then\n"
                                 "  mount=\"${@: -1}\"\n"
                                 "  /bin/mkdir -p \"$mount/Corvane App.app/Contents/MacOS\"\n"
                                 "  printf new > \"$mount/Corvane App.app/Contents/version\"\n"
                                 "  printf binary > \"$mount/Corvane App.app/Contents/MacOS/Corvane App\"\n"
                                 "elif [[ $1 == detach ]]; then\n"
                                 "  /bin/rm -rf \"$2\"/*\n"
                                 "fi"));
        // The script's shell is the fake's parent: a signal to it arrives
        // while the fake runs, as one from outside would.
        const auto signalDuringCopy = [](const QString& signal) {
            // The signal is sent before the copy, but bash runs a trap only after its foreground
            // command has returned. The copy therefore completes first, and the script's handler
            // sees a whole new bundle that is not yet in place.
            return QStringLiteral("kill -%1 \"$PPID\"\n/bin/cp -R \"$1\" \"$2\"").arg(signal);
        };
        // The real ditto is stood in for by a plain recursive copy of its first argument to its
        // second. In the failing case the error text goes to stderr, from where it has to find its
        // way into the script's log.
        m_kit->addTool(QStringLiteral("ditto"))
            .runs(fault == InstallerFault::copy
                    ? QStringLiteral("/bin/mkdir -p \"$2\"; echo 'ditto: No space left on device' >&2; exit 1")
                    : fault == InstallerFault::termDuringCopy ? signalDuringCopy(QStringLiteral("TERM"))
                    : fault == InstallerFault::hupDuringCopy  ? signalDuringCopy(QStringLiteral("HUP"))
                                                              : QStringLiteral("/bin/cp -R \"$1\" \"$2\""));
        // A removal that fails part-way: one file of a bundle in the
        // Applications folder goes, then it stops. The earlier run's
        // moved-aside bundle cannot be removed at all.
        m_kit->addTool(QStringLiteral("rm"))
            .runs(fault == InstallerFault::removal
                    ? QStringLiteral("for target; do :; done\n"
                                     "if [[ -d \"$target\" && \"$target\" == *Applications* ]]; then\n"
                                     "  first=\"$(/usr/bin/find \"$target\" -type f | /usr/bin/head -n 1)\"\n"
                                     "  [[ -n \"$first\" ]] && /bin/rm -f \"$first\"\n"
                                     "  echo \"rm: $target: Directory not empty\" >&2\n"
                                     "  exit 1\n"
                                     "fi\n"
                                     "exec /bin/rm \"$@\"")
                    : fault == InstallerFault::leftoverAside
                    ? QStringLiteral("for target; do :; done\n"
                                     "if [[ \"$target\" == %1 ]]; then\n"
                                     "  echo \"rm: $target: Operation not permitted\" >&2\n"
                                     "  exit 1\n"
                                     "fi\n"
                                     "exec /bin/rm \"$@\"")
                          .arg(core::shellQuote(leftoverAside()))
                    : QStringLiteral("exec /bin/rm \"$@\""));
        // Two leftovers of earlier runs: a bundle moved aside, whose removal the fake rm refuses
        // by comparing its last argument with this path, and an unfinished copy, which it removes.
        // Afterwards the first must still be there and the second gone.
        if (fault == InstallerFault::leftoverAside) {
            m_kit->makeFile(leftoverAside() + QStringLiteral("/Contents/version"), "older");
            m_kit->makeFile(
                QStringLiteral("/Applications/.Corvane App.app.corvane-update-20240101120000-77/Contents/version"),
                "older");
        }
        // Moving the new bundle into place fails once; or a signal comes
        // once the installed bundle is aside, or just before or after the
        // new one goes into its place.
        const QString installed = m_kit->path(QStringLiteral("/Applications/Corvane App.app"));
        // The fake mv creates this file when it fails and checks for it first, so the failure
        // happens once and the move that restores the old bundle succeeds.
        const QString mark = m_kit->path(QStringLiteral("/tmp/mv-failed-once"));
        // Matches on the last argument, the target of the move. The space in "${@: -1}" is needed,
        // since bash reads ":-" as the start of a default value.
        const QString movingAside = QStringLiteral("[[ \"${@: -1}\" == *.corvane-previous-* ]]");
        // The source is tested along with the target, because putting the old bundle back moves to
        // the same path. Quoting the installed path makes bash compare it literally and not as a
        // pattern.
        const QString movingIn = QStringLiteral("[[ \"${@: -1}\" == %1 && \"$1\" == *.corvane-update-* ]]")
                                     .arg(core::shellQuote(installed));
        // PPID is set when the fake's shell starts and stays the same after the parent has died,
        // so the note names the killed run even though it is written after the kill.
        const QString noteKilledRun = QStringLiteral("echo \"$PPID\" > %1").arg(core::shellQuote(killedRunMark()));
        // Does the real move first and leaves with its status if that fails. When the move is the
        // one asked for, it signals the script's shell and runs the last argument, which is ":"
        // where nothing more is to be done. All three texts go in with one arg() call, so a
        // percent sign in a path is not taken for a placeholder.
        const auto signalAfter = [](const QString& move, const QString& signal, const QString& after) {
            return QStringLiteral("/bin/mv \"$@\" || exit\n"
                                  "if %1; then\n"
                                  "  kill -%2 \"$PPID\"\n"
                                  "  %3\n"
                                  "fi")
                .arg(move, signal, after);
        };
        // The cases differ in what the script finds afterwards. Signals between the renames come
        // with the installed path empty; killBeforeMovingIn kills and leaves without moving, so
        // the path stays empty too; the two cases after moving in have the new bundle already
        // there.
        m_kit->addTool(QStringLiteral("mv"))
            .runs(fault == InstallerFault::moveIn
                    ? QStringLiteral("if [[ \"${@: -1}\" == %1 && ! -e %2 ]]; then\n"
                                     "  /usr/bin/touch %2; echo 'mv: rename failed' >&2; exit 1\n"
                                     "fi\n"
                                     "exec /bin/mv \"$@\"")
                          .arg(core::shellQuote(installed), core::shellQuote(mark))
                    : fault == InstallerFault::termBetweenRenames
                    ? signalAfter(movingAside, QStringLiteral("TERM"), QStringLiteral(":"))
                    : fault == InstallerFault::hupBetweenRenames
                    ? signalAfter(movingAside, QStringLiteral("HUP"), QStringLiteral(":"))
                    : fault == InstallerFault::killBetweenRenames
                    ? signalAfter(movingAside, QStringLiteral("KILL"), noteKilledRun)
                    : fault == InstallerFault::killBeforeMovingIn
                    ? QStringLiteral("if %1; then\n  kill -KILL \"$PPID\"\n  %2\n  exit 1\nfi\nexec /bin/mv \"$@\"")
                          .arg(movingIn, noteKilledRun)
                    : fault == InstallerFault::killAfterMovingIn
                    ? signalAfter(movingIn, QStringLiteral("KILL"), noteKilledRun)
                    : fault == InstallerFault::termAfterMovingIn
                    ? signalAfter(movingIn, QStringLiteral("TERM"), QStringLiteral(":"))
                    : QStringLiteral("exec /bin/mv \"$@\""));
        // Has no action of its own; its recorded calls show which bundle was opened and how often.
        m_kit->addTool(QStringLiteral("open"));
    }

    // Empty when the bundle or its version file is missing, so a vanished installation does not
    // pass for either version.
    QString installedVersion() const
    {
        QFile file(m_kit->path(QStringLiteral("/Applications/Corvane App.app/Contents/version")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The installed bundle has every one of its files.
    bool installedBundleIsWhole() const
    {
        // Looks at both files a bundle has here. A removal that stopped after one file, or a copy
        // that did not finish, fails this check.
        return !installedVersion().isEmpty()
            && QFileInfo::exists(
                m_kit->path(QStringLiteral("/Applications/Corvane App.app/Contents/MacOS/Corvane App")));
    }

private Q_SLOTS:
    void init()
    {
        m_kit = std::make_unique<FakeToolKit>();
        m_server = std::make_unique<FakeHttpPeer>();
        m_exits.clear();
        // A folder whose path needs quoting in a shell script.
        m_downloads = m_kit->makeFolder(m_kit->temporaryFolder() + QStringLiteral("/it's a folder"));
        makeService();
    }
    void cleanup()
    {
        // The service goes first, as it works with the tool kit's process context and may still
        // talk to the server.
        m_service.reset();
        m_server.reset();
        m_kit.reset();
    }

    void downloadFollowsARedirectAndReportsEveryBlock_data()
    {
        QTest::addColumn<AppUpdateInstallerType::Value>("type");
        QTest::addColumn<QString>("message");
        // Both types are refused at the host check, after download and checksum. The whole
        // download path is covered this way without running an installer script.
        QTest::newRow("exe") << AppUpdateInstallerType::exe << "Windows installer on non-Windows host.";
        QTest::newRow("deb") << AppUpdateInstallerType::deb << "Linux package on non-Linux host.";
    }
    void downloadFollowsARedirectAndReportsEveryBlock()
    {
        QFETCH(AppUpdateInstallerType::Value, type);
        QFETCH(QString, message);
        // 3 MiB do not arrive in a single block, so there are several progress events to compare.
        const QByteArray body = randomBytes(3 * 1024 * 1024);
        m_server->reply("GET", QStringLiteral("/latest"),
            { 302, { { "Location", m_server->url(QStringLiteral("/files/app.dmg")).toEncoded() } }, "moved" });
        m_server->reply("GET", QStringLiteral("/files/app.dmg"), { 200, {}, body });

        AppUpdateSession session
            = m_service->install(asset(m_server->url(QStringLiteral("/latest")).toString(), body, type));
        // A cancel from verifying on changes nothing.
        const QList<AppUpdateProgress> events = awaitTask(readEvents(session, [&session](const AppUpdateProgress& e) {
            if (e.state == AppUpdateState::verifying)
                session.cancel();
        }));

        QCOMPARE(statesOf(events),
            (QList<AppUpdateState> { AppUpdateState::downloading, AppUpdateState::verifying, AppUpdateState::installing,
                AppUpdateState::failed }));
        // The last three events are verifying, installing and failed; whatever comes before them
        // reports the download.
        const QList<AppUpdateProgress> downloads = events.mid(0, events.size() - 3);
        QVERIFY(downloads.size() >= 2);
        // The first event comes before any data and already names the total.
        QCOMPARE(downloads.first(), (AppUpdateProgress { AppUpdateState::downloading, 0, body.size(), std::nullopt }));
        for (qsizetype i = 1; i < downloads.size(); ++i) {
            // Strictly more each time: an event that repeats the last count would be a mistake.
            QVERIFY(downloads.at(i).receivedBytes > downloads.at(i - 1).receivedBytes);
            QCOMPARE(downloads.at(i).totalBytes, body.size());
        }
        QCOMPARE(downloads.last().receivedBytes, body.size());
        QCOMPARE(downloads.last().progress(), std::optional<double>(1.0));
        QCOMPARE(events.at(events.size() - 3), (AppUpdateProgress { AppUpdateState::verifying, 0, 0, std::nullopt }));
        QCOMPARE(events.last(), (AppUpdateProgress { AppUpdateState::failed, 0, 0, message }));
        // One request for the file itself; the redirect answer was not followed twice.
        QCOMPARE(m_server->requests("GET", QStringLiteral("/files/app.dmg")).size(), 1);
        QVERIFY(m_exits.isEmpty());

        // The file lies in a private folder of its own, as downloaded.
        const QStringList files = downloadedFiles();
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().startsWith(QStringLiteral("corvane-app-update-")));
        QVERIFY(files.first().endsWith(QStringLiteral("/Corvane App.dmg")));
        QFile file(m_downloads + QLatin1Char('/') + files.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
        QCOMPARE(QFileInfo(file).dir().path().isEmpty(), false);
        // Neither the group nor others may read the folder, so the image is out of reach for other
        // users of the machine.
        QCOMPARE(
            QFile(QFileInfo(file).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    }

    void failuresBeforeTheFileIsChecked_data()
    {
        QTest::addColumn<QString>("path"); // on the server, or a whole address
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("message"); // its beginning
        QTest::addColumn<int>("requests");
        // The last column counts the requests the server saw. 0 means the update was turned down
        // before anything was sent, 1 that the first answer settled it.
        QTest::newRow("final 404") << "/missing.dmg"
                                   << "a.dmg"
                                   << "Download failed with HTTP 404." << 1;
        QTest::newRow("file name leaving the folder") << "/file.dmg"
                                                      << "../x"
                                                      << "The update's file name is not a plain file name" << 0;
        QTest::newRow("file address") << "file:///etc/hostname"
                                      << "a.dmg"
                                      << "The update address is no web address" << 0;
        QTest::newRow("redirect to another scheme")
            << "/to-ftp"
            << "a.dmg"
            << "The download was redirected to an address that is not allowed" << 1;
        // Five are followed: /hop6 is never asked for.
        QTest::newRow("six redirects") << "/hop0"
                                       << "a.dmg"
                                       << "The download was redirected more than 5 times." << 6;
    }
    void failuresBeforeTheFileIsChecked()
    {
        QFETCH(QString, path);
        QFETCH(QString, fileName);
        QFETCH(QString, message);
        QFETCH(int, requests);
        const QByteArray body = "image";
        // All answers are set up for each row; the row's path decides which of them are used.
        m_server->reply("GET", QStringLiteral("/file.dmg"), { 200, {}, body });
        m_server->reply("GET", QStringLiteral("/missing.dmg"), { 404, {}, "not here" });
        m_server->reply("GET", QStringLiteral("/to-ftp"), { 302, { { "Location", "ftp://127.0.0.1/file.dmg" } }, {} });
        // The pages /hop0 to /hop5 each redirect to the next with a relative address, which also
        // has to be resolved against the current one. The request for /hop5 is the sixth, and its
        // answer would be the sixth redirect.
        for (int hop = 0; hop < 6; ++hop)
            m_server->reply("GET", QStringLiteral("/hop%1").arg(hop),
                { 302, { { "Location", QStringLiteral("/hop%1").arg(hop + 1).toUtf8() } }, "moved" });
        // This page would deliver a good file, so the row can fail through the redirect limit and
        // not through a missing page.
        m_server->reply("GET", QStringLiteral("/hop6"), { 200, {}, body });

        RemoteAppUpdateAsset update
            = asset(path.startsWith(QLatin1Char('/')) ? m_server->url(path).toString() : path, body);
        update.fileName = fileName;
        const QList<AppUpdateProgress> events = awaitTask(readEvents(m_service->install(update)));

        // The failure is the sole event: none of these cases reports a download as begun.
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.last().state, AppUpdateState::failed);
        QVERIFY2(events.last().message->startsWith(message), qPrintable(*events.last().message));
        QCOMPARE(m_server->requestCount(), requests);
        // With the name "../x" a file written from the private folder would land directly in the
        // download root; written from the root, it would land one level higher. Both places are
        // checked.
        QVERIFY(!QFile::exists(m_downloads + QStringLiteral("/x")));
        QVERIFY(!QFile::exists(m_kit->temporaryFolder() + QStringLiteral("/x")));
        QVERIFY(downloadedFiles().isEmpty());
    }

    void redirects_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("http to https") << "http://a.test/x"
                                       << "https://b.test/y" << true;
        // The capital scheme must be treated as https; QUrl turns schemes into lower case.
        QTest::newRow("https to https") << "https://a.test/x"
                                        << "HTTPS://b.test/y" << true;
        QTest::newRow("http to http") << "http://a.test/x"
                                      << "http://b.test/y" << true;
        // Host and path are equal, so the loss of encryption alone is the reason to refuse.
        QTest::newRow("https down to http") << "https://a.test/x"
                                            << "http://a.test/x" << false;
        QTest::newRow("to a file") << "http://a.test/x"
                                   << "file:///etc/passwd" << false;
        QTest::newRow("to ftp") << "https://a.test/x"
                                << "ftp://a.test/x" << false;
    }
    void redirects()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allowed);
        QCOMPARE(AppUpdateDownload::isAllowedRedirect(QUrl(from), QUrl(to)), allowed);
    }

    void withoutAContentLengthTheManifestSizeCounts()
    {
        const QByteArray body = randomBytes(5000);
        // Without a Content-Length the end of the body is marked by closing the connection, which
        // the second argument asks the peer to do.
        RawLoopbackPeer peer(
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n" + body, true);
        RemoteAppUpdateAsset update = asset(peer.url(), body, AppUpdateInstallerType::exe);
        // The manifest names 1000 bytes while 5000 arrive. The total stays at 1000 in the events,
        // and the fraction is held at 1.0 where 5000 / 1000 would give 5.
        update.sizeBytes = 1000;
        const QList<AppUpdateProgress> events = awaitTask(readEvents(m_service->install(update)));

        QCOMPARE(statesOf(events).mid(0, 3),
            (QList<AppUpdateState> {
                AppUpdateState::downloading, AppUpdateState::verifying, AppUpdateState::installing }));
        const QList<AppUpdateProgress> downloads = events.mid(0, events.size() - 3);
        for (const AppUpdateProgress& event : downloads)
            QCOMPARE(event.totalBytes, 1000);
        QCOMPARE(downloads.last().receivedBytes, body.size());
        QCOMPARE(downloads.last().progress(), std::optional<double>(1.0));
    }

    void checksums_data()
    {
        QTest::addColumn<bool>("upperCaseManifest");
        QTest::addColumn<bool>("matches");
        // Manifests may write the digest in capitals, while the computed one is in lower case; the
        // comparison must not mind.
        QTest::newRow("digest in capitals") << true << true;
        QTest::newRow("wrong digest") << false << false;
    }
    void checksums()
    {
        QFETCH(bool, upperCaseManifest);
        QFETCH(bool, matches);
        const QByteArray body = randomBytes(4096);
        m_server->reply("GET", QStringLiteral("/app.dmg"), { 200, {}, body });
        const QString url = m_server->url(QStringLiteral("/app.dmg")).toString();
        const QString digest = matches ? sha256Of(body) : sha256Of("something else");
        // Through the manifest's reading, as the version check hands it on.
        const RemoteAppUpdateAsset update = RemoteAppUpdateAsset::fromJson({
            { QStringLiteral("platform"), QStringLiteral("macos") },
            { QStringLiteral("arch"), QStringLiteral("x64") },
            { QStringLiteral("installer_type"), QStringLiteral("dmg") },
            { QStringLiteral("file_name"), QStringLiteral("app.dmg") },
            { QStringLiteral("url"), url },
            { QStringLiteral("sha256"), upperCaseManifest ? digest.toUpper() : digest },
            { QStringLiteral("size_bytes"), body.size() },
        });
        const QList<AppUpdateProgress> events = awaitTask(readEvents(m_service->install(update)));

        // Both rows end in failure, so the states before it and the message tell them apart. A
        // matching digest gets as far as installing, a wrong one stops after verifying.
        QCOMPARE(events.last().state, AppUpdateState::failed);
        if (matches) {
            // On to the installer, which finds no hdiutil here.
            QCOMPARE(statesOf(events).mid(1, 2),
                (QList<AppUpdateState> { AppUpdateState::verifying, AppUpdateState::installing }));
            QVERIFY(events.last().message->contains(QStringLiteral("hdiutil")));
        } else {
            QCOMPARE(
                statesOf(events).mid(1), (QList<AppUpdateState> { AppUpdateState::verifying, AppUpdateState::failed }));
            QCOMPARE(*events.last().message,
                QStringLiteral("Checksum mismatch: expected %1, got %2.").arg(digest, sha256Of(body)));
        }
        // No installer script either way.
        for (const QString& file : downloadedFiles())
            QVERIFY2(!file.endsWith(QStringLiteral(".sh")), qPrintable(file));
        QVERIFY(m_exits.isEmpty());
    }

    void cancelStopsAStalledDownloadAtOnce()
    {
        const QByteArray body = randomBytes(2000);
        // 700 of the promised 2000 bytes arrive and then nothing more, so the cancel has to end a
        // wait for data.
        RawLoopbackPeer peer("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n" + body.left(700), false);
        AppUpdateSession session = m_service->install(asset(peer.url(), body));
        QElapsedTimer clock;
        const QList<AppUpdateProgress> events = awaitTask(readEvents(session, [&](const AppUpdateProgress& event) {
            // Acts on the first block and once only, since a started clock is valid. The second
            // cancel in a row must change nothing.
            if (event.state == AppUpdateState::downloading && event.receivedBytes > 0 && !clock.isValid()) {
                clock.start();
                session.cancel();
                session.cancel();
            }
        }));
        // An invalid clock would mean the callback never saw a block and nothing was cancelled,
        // which would leave the time check below without meaning.
        QVERIFY(clock.isValid());
        QVERIFY2(clock.elapsed() < 30000, "the stall limit is 30 s: cancel did not wait for it");
        QCOMPARE(events.last(), (AppUpdateProgress { AppUpdateState::failed, 0, 0, QStringLiteral("cancelled") }));
        QCOMPARE(statesOf(events), (QList<AppUpdateState> { AppUpdateState::downloading, AppUpdateState::failed }));
        // The connection is dropped; the partial file stays in the private
        // folder until it is removed.
        QTRY_VERIFY(peer.clientClosed());
        QCOMPARE(downloadedFiles().size(), 1);
        // A cancel after the session has ended must do no harm.
        session.cancel();
    }

    // The service can go (the app quits) while a download runs: the session
    // still ends, nothing runs on the freed service, and the network manager
    // goes with the install, with no further turn of the event loop.
    void aServiceClosedDuringTheDownloadEndsItsSession()
    {
        makeService(std::chrono::milliseconds(300), std::chrono::milliseconds(100));
        // Threads that already run belong to others; the check at the end looks at those that came
        // after this.
        const QSet<qint64> before = networkThreads();
        const QByteArray body = randomBytes(2000);
        RawLoopbackPeer peer("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n" + body.left(700), false);
        AppUpdateSession session = m_service->install(asset(peer.url(), body));
        // The service is destroyed from within the reader's callback, while its own download is
        // under way. The session must still deliver a last event, or the await here would not
        // return.
        const QList<AppUpdateProgress> events = awaitTask(readEvents(session, [&](const AppUpdateProgress& event) {
            if (event.state == AppUpdateState::downloading && event.receivedBytes > 0)
                m_service.reset();
        }));
        QVERIFY(!m_service);
        QCOMPARE(events.last().state, AppUpdateState::failed);
        QVERIFY(m_exits.isEmpty());
        // The session outlives its service, so its cancel must not reach for the freed object.
        session.cancel();
        QVERIFY(waitForThreadsToEnd(networkThreads().subtract(before), std::chrono::seconds(5)));
    }

    // The service's network manager, and with it Qt's network thread of it,
    // goes with the service once no install runs, with no further turn of
    // the event loop: none comes when the app ends, and a thread left
    // running crashes the process at its exit.
    void theNetworkThreadEndsWithTheService()
    {
        m_server->reply("GET", QStringLiteral("/missing.dmg"), { 404, {}, "not here" });
        const QSet<qint64> before = networkThreads();
        const QList<AppUpdateProgress> events = awaitTask(
            readEvents(m_service->install(asset(m_server->url(QStringLiteral("/missing.dmg")).toString(), "image"))));
        QCOMPARE(events.last().state, AppUpdateState::failed);
        // Shows that the request did start a network thread; without this the wait below could
        // pass because there was nothing to end.
        QCOMPARE(networkThreads().subtract(before).size(), 1);
        m_service.reset();
        QVERIFY(waitForThreadsToEnd(networkThreads().subtract(before), std::chrono::seconds(5)));
    }

    void aStalledDownloadFails_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // The first row never gets an answer header, the second gets 300 of 2000 bytes: the stall
        // limit has to cover the wait for the header as well as the body.
        QTest::newRow("no head") << QByteArray();
        QTest::newRow("mid-body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n") + randomBytes(300);
    }
    void aStalledDownloadFails()
    {
        QFETCH(QByteArray, answer);
        // The second value is the clean-up delay, short enough for the last check to see the
        // folder disappear.
        makeService(std::chrono::milliseconds(300), std::chrono::milliseconds(100));
        RawLoopbackPeer peer(answer, false);
        QElapsedTimer clock;
        clock.start();
        const QList<AppUpdateProgress> events
            = awaitTask(readEvents(m_service->install(asset(peer.url(), randomBytes(2000)))));
        // The test's 100 ms stall limit, not the default 30 s.
        QVERIFY(clock.elapsed() < 30000);
        QVERIFY(peer.answered());
        QCOMPARE(events.last().state, AppUpdateState::failed);
        QVERIFY2(events.last().message->startsWith(QStringLiteral("The download stalled")),
            qPrintable(*events.last().message));
        // The download folder goes once the cleanup time has passed.
        QTRY_VERIFY(downloadedFiles().isEmpty() && QDir(m_downloads).isEmpty());
    }

    void theScriptSetsTheImagePathAsItStands()
    {
        // Contains what a shell could misread: a single quote, double quotes, spaces and a dollar
        // sign followed by a digit.
        const QString image = QStringLiteral("/var/folders/it's a \"dir\"/Corvane App $1.dmg");
        MacOsUpdateScript::Files files;
        files.log = QStringLiteral("/var/folders/it's a \"dir\"/update.log");
        files.installedMark = QStringLiteral("/var/folders/it's a \"dir\"/update-installed");
        const QString script = MacOsUpdateScript::build(image, 4242, core::SystemPaths::system(), files);
        const QStringList lines = script.split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), QStringLiteral("#!/bin/bash"));
        QCOMPARE(lines.at(1), QStringLiteral("set -euo pipefail"));
        // Single quotes keep the dollar sign and the double quotes literal. A single quote cannot
        // stand inside them, so each one closes the string, adds an escaped quote and opens it
        // again: it's becomes 'it'\''s'.
        QCOMPARE(lines.at(2), QStringLiteral("DMG='/var/folders/it'\\''s a \"dir\"/Corvane App $1.dmg'"));
        QVERIFY(lines.contains(QStringLiteral("APPLICATIONS='/Applications'")));
        QVERIFY(lines.contains(QStringLiteral("LOG='/var/folders/it'\\''s a \"dir\"/update.log'")));
        // kill -0 sends no signal and tells whether the process exists; the loop holds the script
        // back until the app has ended.
        QVERIFY(script.contains(QStringLiteral("while kill -0 4242 >/dev/null 2>&1; do")));
        QVERIFY(lines.contains(QStringLiteral("trap finish EXIT")));

        // bash reads that line back as exactly the path.
        const QString probe = lines.at(2) + QStringLiteral("\nprintf '%s' \"$DMG\"\n");
        const QStringList arguments = { QStringLiteral("-c"), probe };
        // Only the assignment line and a printf are run, so bash itself confirms the quoting
        // without the rest of the script.
        const workspace::ProcessRun run = awaitTask(
            workspace::runChildProcess(m_kit->processContext(), QStringLiteral("/bin/bash"), arguments, std::nullopt));
        QCOMPARE(QString::fromUtf8(run.standardOutput), image);
    }

    void theInstallerReplacesTheBundleAndOpensIt_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("version"); // installed once the next start has run
        // A line must appear whole in the log; "@" stands for the path of the installed bundle,
        // which is known only when the test runs.
        QTest::addColumn<QStringList>("logLines"); // in the log the next start names; empty: nothing to tell
        const QString putBack = QStringLiteral("The installed version was put back.");
        QTest::newRow("copied") << int(InstallerFault::none) << "new" << QStringList();
        QTest::newRow("copy fails: the old bundle is opened again")
            << int(InstallerFault::copy) << "old"
            << QStringList { "ditto: No space left on device", "The update failed (exit status 1)." };
        // By the time the old bundle is removed it lies aside under another name, so a removal
        // that stops half-way damages nothing in use and is not reported as a failed update.
        QTest::newRow("removing the old bundle fails: the new one is whole")
            << int(InstallerFault::removal) << "new" << QStringList();
        QTest::newRow("moving the new bundle in fails: the old one comes back")
            << int(InstallerFault::moveIn) << "old" << QStringList { "mv: rename failed", putBack };
        // A shell reports a signal as 128 plus its number: SIGTERM is 15, hence 143, and SIGHUP is
        // 1, hence 129 in the rows below.
        QTest::newRow("TERM during the copy")
            << int(InstallerFault::termDuringCopy) << "old"
            << QStringList { "The update was stopped by SIGTERM.", "The update failed (exit status 143)." };
        QTest::newRow("HUP during the copy")
            << int(InstallerFault::hupDuringCopy) << "old"
            << QStringList { "The update was stopped by SIGHUP.", "The update failed (exit status 129)." };
        QTest::newRow("TERM between the renames: the old bundle comes back")
            << int(InstallerFault::termBetweenRenames) << "old"
            << QStringList { "The update was stopped by SIGTERM.", "The update failed (exit status 143).", putBack };
        QTest::newRow("HUP between the renames: the old bundle comes back")
            << int(InstallerFault::hupBetweenRenames) << "old"
            << QStringList { "The update was stopped by SIGHUP.", "The update failed (exit status 129).", putBack };
        // A kill cannot be trapped, so the script writes nothing and restores nothing. The line
        // expected here comes from the next start, which finds the installed path empty and the
        // old bundle aside.
        QTest::newRow("killed between the renames: the next start puts the old bundle back")
            << int(InstallerFault::killBetweenRenames) << "old"
            << QStringList { "An interrupted update had left the installed version aside; it was put back: @" };
        QTest::newRow("killed just before the new bundle moves in: the next start puts the old bundle back")
            << int(InstallerFault::killBeforeMovingIn) << "old"
            << QStringList { "An interrupted update had left the installed version aside; it was put back: @" };
        // The new bundle is complete at its place, so the next start has nothing to put back and
        // nothing to tell.
        QTest::newRow("killed right after the new bundle moved in: the update counts as installed")
            << int(InstallerFault::killAfterMovingIn) << "new" << QStringList();
        // Unlike the kill above, TERM is handled by the script: it treats the run as failed and
        // restores the old bundle even though the new one was already in.
        QTest::newRow("TERM right after the new bundle moved in: the old bundle comes back")
            << int(InstallerFault::termAfterMovingIn) << "old"
            << QStringList { "The update was stopped by SIGTERM.", "The update failed (exit status 143).", putBack };
        QTest::newRow("an earlier moved-aside bundle that cannot be removed is in nobody's way")
            << int(InstallerFault::leftoverAside) << "new" << QStringList();
    }
    void theInstallerReplacesTheBundleAndOpensIt()
    {
        QFETCH(int, fault);
        QFETCH(QString, version);
        QFETCH(QStringList, logLines);
        // These three runs end without the script's exit handling, so other traces are awaited and
        // checked for them.
        const bool killed = InstallerFault(fault) == InstallerFault::killBetweenRenames
            || InstallerFault(fault) == InstallerFault::killBeforeMovingIn
            || InstallerFault(fault) == InstallerFault::killAfterMovingIn;
        const bool movedIn = InstallerFault(fault) == InstallerFault::killAfterMovingIn;
        prepareInstallerTools(InstallerFault(fault));
        const QString installed = m_kit->path(QStringLiteral("/Applications/Corvane App.app"));
        const QByteArray body = randomBytes(10000);
        m_server->reply("GET", QStringLiteral("/app.dmg"), { 200, {}, body });

        const QList<AppUpdateProgress> events = awaitTask(
            readEvents(m_service->install(asset(m_server->url(QStringLiteral("/app.dmg")).toString(), body))));
        QCOMPARE(statesOf(events),
            (QList<AppUpdateState> {
                AppUpdateState::downloading, AppUpdateState::verifying, AppUpdateState::installing }));
        // Compared without a wait: the exit must have been asked for by the time the session ends.
        // The app quits with 0 before the outcome is known, which is why a failure is told at the
        // next start.
        QCOMPARE(m_exits, QList<int> { 0 });

        if (killed) {
            // The run ends at once: nothing is opened, nothing detached,
            // and the installed bundle's place stays empty.
            QTRY_VERIFY(QFile::exists(killedRunMark()));
            QFile mark(killedRunMark());
            QVERIFY(mark.open(QIODevice::ReadOnly));
            const qint64 run = mark.readAll().trimmed().toLongLong();
            // The note is written by the fake mv, which can still be running while the killed
            // shell is going away, so the end of the run is awaited separately.
            QTRY_VERIFY(!FakeToolKit::processIsAlive(run));
        } else {
            // The script ran detached, opened the installed bundle and
            // detached the image.
            QTRY_VERIFY(!m_kit->invocations(QStringLiteral("open")).isEmpty());
            QTRY_COMPARE(m_kit->invocations(QStringLiteral("hdiutil")).size(), 2);
        }
        const QList<testing::ToolInvocation> hdiutil = m_kit->invocations(QStringLiteral("hdiutil"));
        const QStringList attach = hdiutil.first().arguments;
        // The arguments are compared up to the flag for the mount point; the folder after it has a
        // random ending from mktemp.
        QCOMPARE(attach.mid(0, 5),
            (QStringList { QStringLiteral("attach"),
                m_downloads + QLatin1Char('/') + downloadedFiles().filter(QStringLiteral(".dmg")).first(),
                QStringLiteral("-nobrowse"), QStringLiteral("-readonly"), QStringLiteral("-mountpoint") }));
        const QString mountPoint = attach.at(5);
        QVERIFY(mountPoint.startsWith(m_kit->path(QStringLiteral("/tmp/corvane-app-update-mount."))));
        // Hidden entries have to be asked for, as the copy and the moved-aside bundle have names
        // that begin with a dot.
        const QStringList applications = QDir(m_kit->path(QStringLiteral("/Applications")))
                                             .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (killed) {
            QCOMPARE(hdiutil.size(), 1);
            QVERIFY(m_kit->invocations(QStringLiteral("open")).isEmpty());
            // Two of the kills leave no installed bundle at all until the next start; after the
            // third the new one is there.
            QCOMPARE(QFileInfo::exists(installed), movedIn);
            // The copy (or, once moved in, the new bundle) and the installed
            // bundle, aside under this run's name.
            QCOMPARE(applications.size(), 2);
            QVERIFY(applications.filter(QStringLiteral(".corvane-previous-")).size() == 1);
        } else {
            QCOMPARE(hdiutil.size(), 2);
            QCOMPARE(hdiutil.last().arguments, (QStringList { QStringLiteral("detach"), mountPoint }));
            // The script removes the mount folder after detach has returned, so this needs a wait.
            QTRY_VERIFY(!QFileInfo::exists(mountPoint));
            QCOMPARE(installedVersion(), version);
            QVERIFY(installedBundleIsWhole());
            const QList<testing::ToolInvocation> opened = m_kit->invocations(QStringLiteral("open"));
            QCOMPARE(opened.size(), 1);
            QCOMPARE(opened.first().arguments, QStringList { installed });
            // No copy is left beside the bundle, and nothing aside; an
            // earlier copy went too, an earlier bundle that cannot be
            // removed stays.
            QStringList expected { QStringLiteral("Corvane App.app") };
            // Goes to the front because the list is sorted by name and the dot comes before the
            // letter.
            if (InstallerFault(fault) == InstallerFault::leftoverAside)
                expected.prepend(QStringLiteral(".Corvane App.app.corvane-previous"));
            // After a removal that failed part-way the rest of the old bundle stays aside, so the
            // folder's content is not compared for that case.
            if (InstallerFault(fault) != InstallerFault::removal)
                QCOMPARE(applications, expected);
        }
        // The script and the log of its run lie in the private folder,
        // beside the image.
        QCOMPARE(
            downloadedFiles().filter(QRegularExpression(QStringLiteral("/corvane-app-macos-update-\\d+\\.sh$"))).size(),
            1);
        QCOMPARE(downloadedFiles().filter(QRegularExpression(QStringLiteral("/update\\.log$"))).size(), 1);

        // The next start puts back what a killed run left aside, then tells
        // of a failed run and names its log, once.
        m_service.reset();
        // Plays the next start of the app, with the same download folder and preferences.
        makeService();
        const std::optional<AppUpdateFailureInfo> failure = awaitTask(m_service->consumePendingUpdateFailure());
        // Checked again, as the next start may have changed it. For the killed runs this is the
        // first look at the version, since the repair happens only now.
        QCOMPARE(installedVersion(), version);
        QVERIFY(installedBundleIsWhole());
        QCOMPARE(failure.has_value(), !logLines.isEmpty());
        if (failure) {
            QFile log(failure->logPath);
            QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(failure->logPath));
            const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
            for (const QString& line : std::as_const(logLines))
                QVERIFY2(lines.contains(QString(line).replace(QLatin1Char('@'), installed)),
                    qPrintable(lines.join(QLatin1Char('\n'))));
        } else {
            // A run that went well leaves nothing behind.
            QVERIFY(downloadedFiles().isEmpty());
        }
        // The first call used the report up; a second one must find nothing.
        QCOMPARE(awaitTask(m_service->consumePendingUpdateFailure()).has_value(), false);
    }

    void anInstallerThatCannotRunKeepsTheApp_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("no hdiutil") << "hdiutil"
                                    << "The update cannot be installed on this computer: hdiutil was not found.";
        QTest::newRow("no open") << "open"
                                 << "The update cannot be installed on this computer: open was not found.";
        // The empty message means that its wording is not checked, as it depends on how the start
        // of bash fails.
        QTest::newRow("bash cannot start") << "/bin/bash"
                                           << "";
    }
    void anInstallerThatCannotRunKeepsTheApp()
    {
        QFETCH(QString, missing);
        QFETCH(QString, message);
        prepareInstallerTools();
        // Names with a leading slash are files in the tool kit's own tree, the others are fake
        // tools asked for their path. Removing one after a complete setup leaves a single thing
        // missing.
        QVERIFY(
            QFile::remove(missing.startsWith(QLatin1Char('/')) ? m_kit->path(missing) : m_kit->tool(missing).path()));
        const QByteArray body = randomBytes(100);
        m_server->reply("GET", QStringLiteral("/app.dmg"), { 200, {}, body });

        const QList<AppUpdateProgress> events = awaitTask(
            readEvents(m_service->install(asset(m_server->url(QStringLiteral("/app.dmg")).toString(), body))));
        QCOMPARE(statesOf(events).mid(1),
            (QList<AppUpdateState> { AppUpdateState::verifying, AppUpdateState::installing, AppUpdateState::failed }));
        if (!message.isEmpty()) {
            QCOMPARE(events.last().message, std::optional<QString>(message));
            // The tools are looked up before the script is written, so a missing one leaves no
            // script behind. When bash is missing the script may already exist, and this is not
            // checked.
            QVERIFY(downloadedFiles().filter(QStringLiteral(".sh")).isEmpty());
        }
        // Longer than the exit delay of 50 ms, so an exit that had been scheduled by mistake would
        // be recorded by now.
        QTest::qWait(100);
        QVERIFY(m_exits.isEmpty());
        QVERIFY(m_kit->invocations(QStringLiteral("hdiutil")).isEmpty());
        QCOMPARE(installedVersion(), QStringLiteral("old"));
    }

    void theFileDigestIsReadAsAStream()
    {
        // The 17 extra bytes make the size odd, so reading in blocks of an even size ends with a
        // partial block, which must be counted at its real length.
        const QByteArray bytes = randomBytes(3 * 1024 * 1024 + 17);
        const QString path = m_kit->makeFile(m_kit->temporaryFolder() + QStringLiteral("/blob"), bytes);
        QCOMPARE(awaitTask(AppUpdateService::sha256ForFile(path)), sha256Of(bytes));
        // The exception leaves the coroutine through awaitTask: a file that cannot be read must
        // not yield a digest, least of all that of empty data.
        QVERIFY_THROWS_EXCEPTION(
            AppUpdateException, awaitTask(AppUpdateService::sha256ForFile(path + QStringLiteral(".missing"))));
        // No install has run in this test, so there is no failure to report.
        QCOMPARE(awaitTask(m_service->consumePendingUpdateFailure()).has_value(), false);
        QVERIFY(
            AppUpdateService::windowsUpdateResultLogPath().endsWith(QStringLiteral("/corvane-app-update-result.log")));
    }
};

CORVANE_TEST_MAIN(TestAppUpdateService)
#include "tst_app_update_service.moc"
