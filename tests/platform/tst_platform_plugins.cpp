/*
 * Runs the deep-link socket, the preference store and the crash bridge against the real system:
 * Unix sockets, a settings file and a forked child that dies of a signal. In the socket tests a
 * receiver plays the first launch and forwardToRunningInstance() a later one, both in this thread,
 * so a link shows up once a spy's wait() runs the event loop. State passes between the objects by
 * way of files under HOME and XDG_RUNTIME_DIR, and each test uses file names of its own. A scope
 * or the child's death ends an object before its traces are checked.
 */
#include "platform/plugins/crash_reporting_bridge.h"
#include "platform/plugins/local_socket_deep_link_receiver.h"
#include "platform/plugins/settings_preference_store.h"
#include "support/test_environment.h"

#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvane::platform;
using Forward = LocalSocketDeepLinkReceiver::Forward;

namespace {

sockaddr_un unixAddress(const QString& path)
{
    // Zeroed first, so that the path copied in below ends in a zero byte. The encoded path has to
    // be shorter than sun_path, which is 108 bytes on Linux.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return address;
}

// A Unix socket bound at the path by hand: listening with a full backlog (an
// instance that is alive but does not take connections), or not listening at
// all (the file a crashed instance left behind).
class RawUnixSocket final {
public:
    enum class Kind { liveButBusy, leftBehind };

    // bind() creates the socket file for both kinds. A constructor cannot return a result, so it
    // is kept for isBound(), which the tests check before they rely on the file.
    RawUnixSocket(const QString& path, Kind kind)
    {
        const sockaddr_un address = unixAddress(path);
        m_server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        m_bound = ::bind(m_server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        // Closing a bound Unix socket leaves its file in place, and a connect to it is then
        // refused: just what remains after a crash.
        if (kind == Kind::leftBehind) {
            ::close(m_server);
            // Keeps the destructor from closing the same descriptor number twice; by then it could
            // belong to another file.
            m_server = -1;
            return;
        }
        ::listen(m_server, 0);
        // The backlog of 0 holds one connection nobody accepts; then it is full.
        for (int i = 0; i < 2; ++i) {
            // Non-blocking, because the second connect meets a full queue: a blocking one would
            // hang the test here.
            const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
            // The client that got no place in the queue is kept too, since its descriptor needs
            // closing as well.
            m_clients.append(client);
        }
    }
    // Closes the descriptors but leaves the socket file at its path.
    ~RawUnixSocket()
    {
        for (int client : m_clients)
            ::close(client);
        if (m_server >= 0)
            ::close(m_server);
    }
    Q_DISABLE_COPY_MOVE(RawUnixSocket)

    bool isBound() const { return m_bound; }

private:
    int m_server = -1;
    bool m_bound = false;
    QList<int> m_clients;
};

} // namespace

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
        // The scheme is matched without regard to case, and the link comes back as it was written,
        // not in lower case.
        QTest::newRow("scheme in capitals") << QStringList { "app", "CORVANE:open-project" } << "CORVANE:open-project";
        // The list holds nothing but the program name, which would match the scheme if the search
        // began at the first entry.
        QTest::newRow("program name is not a link") << QStringList { "corvane:x" } << "";
        QTest::newRow("other scheme") << QStringList { "app", "https://example.test" } << "";
    }
    void linkFromArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, link);
        // value_or() turns a missing link into a null string, so that one text column can hold
        // both outcomes.
        QCOMPARE(
            LocalSocketDeepLinkReceiver::linkFromArguments(arguments, QStringLiteral("corvane")).value_or(QString()),
            link);
    }

    void laterLaunchesHandTheirLinkOver()
    {
        const QString name = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/corvane-test.socket");
        // Has to come before listen(): with no socket file at the path yet, the answer must be
        // noInstance.
        QCOMPARE(LocalSocketDeepLinkReceiver::forwardToRunningInstance(name, QStringLiteral("corvane:x")),
            Forward::noInstance);

        LocalSocketDeepLinkReceiver receiver(QStringLiteral("corvane://open-project?projectId=start"));
        QVERIFY(receiver.listen(name));
        QCOMPARE(
            receiver.initialLink(), std::optional<QString>(QStringLiteral("corvane://open-project?projectId=start")));
        // The socket file is for this user only.
        QCOMPARE(
            QFile::permissions(name) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
            QFile::Permissions());

        // A spy records what is emitted after its creation, so both are set up before the first
        // forward.
        QSignalSpy links(&receiver, &DeepLinkReceiver::linkReceived);
        QSignalSpy activations(&receiver, &LocalSocketDeepLinkReceiver::activationRequested);
        QCOMPARE(LocalSocketDeepLinkReceiver::forwardToRunningInstance(
                     name, QStringLiteral("corvane:open-project?projectId=p2")),
            Forward::delivered);
        // wait() succeeds for a signal that arrives while it runs. The forward above must
        // therefore return before the receiver emits.
        QVERIFY(links.wait(corvane::testing::conditionWaitMs));
        // takeFirst() also empties the spy, so that the count of 0 further down proves that a
        // launch without a link causes an activation and no link.
        QCOMPARE(links.takeFirst().at(0).toString(), QStringLiteral("corvane:open-project?projectId=p2"));
        QCOMPARE(LocalSocketDeepLinkReceiver::forwardToRunningInstance(name, QString()), Forward::delivered);
        QVERIFY(activations.wait(corvane::testing::conditionWaitMs));
        QCOMPARE(links.count(), 0);

        // A second receiver leaves the live one alone.
        LocalSocketDeepLinkReceiver second(std::nullopt);
        QVERIFY(!second.listen(name));
        // The spy watches the first receiver, so this link shows that the refused listen() of the
        // second one left the first one's socket working.
        QCOMPARE(LocalSocketDeepLinkReceiver::forwardToRunningInstance(name, QStringLiteral("corvane:y")),
            Forward::delivered);
        QVERIFY(links.wait(corvane::testing::conditionWaitMs));
    }

    void aSocketWhoseOwnerIsGoneIsTakenOver()
    {
        const QString name = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/corvane-stale.socket");
        RawUnixSocket leftBehind(name, RawUnixSocket::Kind::leftBehind);
        QVERIFY(leftBehind.isBound());
        QVERIFY(QFile::exists(name));
        // The file exists but nobody listens behind it. That must give the same answer as no file
        // at all.
        QCOMPARE(LocalSocketDeepLinkReceiver::forwardToRunningInstance(name, QStringLiteral("corvane:x")),
            Forward::noInstance);

        LocalSocketDeepLinkReceiver receiver(std::nullopt);
        // Binding to a path that exists fails, so listen() can succeed only once the leftover file
        // is out of the way.
        QVERIFY(receiver.listen(name));
        QSignalSpy links(&receiver, &DeepLinkReceiver::linkReceived);
        QCOMPARE(LocalSocketDeepLinkReceiver::forwardToRunningInstance(name, QStringLiteral("corvane:z")),
            Forward::delivered);
        QVERIFY(links.wait(corvane::testing::conditionWaitMs));
    }

    void aLiveInstanceThatDoesNotTakeTheLinkIsNeverReplaced()
    {
        // Before: the second launch removed the socket after 500 ms and ran
        // as a second instance.
        const QString name = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/corvane-busy.socket");
        RawUnixSocket busy(name, RawUnixSocket::Kind::liveButBusy);
        QVERIFY(busy.isBound());
        const QFileInfo before(name);
        // A full queue differs from a refused connect: somebody owns the socket, so the answer
        // must not be noInstance.
        QCOMPARE(LocalSocketDeepLinkReceiver::forwardToRunningInstance(name, QStringLiteral("corvane:x")),
            Forward::notAnswering);

        LocalSocketDeepLinkReceiver receiver(std::nullopt);
        QVERIFY(!receiver.listen(name));
        // The socket is still the first instance's.
        const QFileInfo after(name);
        QVERIFY(after.exists());
        QCOMPARE(after.birthTime(), before.birthTime());
        QCOMPARE(
            after.fileTime(QFileDevice::FileMetadataChangeTime), before.fileTime(QFileDevice::FileMetadataChangeTime));
    }

    // What a later launch sends counts only as one whole line of at most
    // 8 KiB; anything else is dropped without blocking later links.
    void onlyWholeLinesOfBoundedSizeAreTaken()
    {
        const QString name = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/corvane-lines.socket");
        {
            // The inner scope ends the receiver before the check that its socket file is gone.
            LocalSocketDeepLinkReceiver receiver(std::nullopt);
            QVERIFY(receiver.listen(name));
            QSignalSpy links(&receiver, &DeepLinkReceiver::linkReceived);
            QSignalSpy activations(&receiver, &LocalSocketDeepLinkReceiver::activationRequested);
            // Writes to the socket directly, past forwardToRunningInstance(), so that malformed
            // input can be sent. A failed check in here leaves just the lambda, but is still
            // recorded as a failure of the test.
            const auto sendRaw = [&name](const QByteArray& bytes) {
                const sockaddr_un address = unixAddress(name);
                const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
                QVERIFY(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0);
                // With MSG_NOSIGNAL a write to a closed peer returns an error; otherwise SIGPIPE
                // would end the whole test program.
                QCOMPARE(::send(client, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), ssize_t(bytes.size()));
                ::close(client);
            };
            sendRaw("corvane:no-line-end");
            // 9 * 1024 bytes and the line end make 9217 bytes, above the limit of 8192, although
            // the line is complete.
            sendRaw(QByteArray(9 * 1024, 'x') + '\n');
            // Sent last, so its arrival shows that the two bad senders before it held nothing up.
            // The blanks around the link are trimmed.
            sendRaw("  corvane:open-project?projectId=p3  \n");
            QVERIFY(links.wait(corvane::testing::conditionWaitMs));
            QCOMPARE(links.count(), 1);
            QCOMPARE(links.takeFirst().at(0).toString(), QStringLiteral("corvane:open-project?projectId=p3"));
            // Dropped input must not pass for a launch without a link either.
            QCOMPARE(activations.count(), 0);
        }
        // The socket goes with its receiver: the next start listens afresh.
        QVERIFY(!QFile::exists(name));
    }

    void theSocketLivesInThePrivateRuntimeFolderOnly()
    {
        const std::optional<QString> name = LocalSocketDeepLinkReceiver::defaultServerName();
        QCOMPARE(name,
            std::optional<QString>(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/corvane-app.socket")));
        // A runtime folder that is not private is refused: no socket at all,
        // never one in the shared temporary folder.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QVERIFY(QFile::setPermissions(runtime, QFile::permissions(runtime) | QFile::ReadOther | QFile::ExeOther));
        const std::optional<QString> shared = LocalSocketDeepLinkReceiver::defaultServerName();
        // Back to the owner alone before the result is looked at: a check that fails returns at
        // once and would leave the folder open for the tests that follow.
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (shared)
            QVERIFY2(!shared->startsWith(QDir::tempPath() + QStringLiteral("/corvane")), qPrintable(*shared));
    }

    void preferencesArePersisted()
    {
        const QString file = qEnvironmentVariable("HOME") + QStringLiteral("/prefs.ini");
        {
            // This store ends with its scope, so the second one has to find the values under the
            // file's path.
            SettingsPreferenceStore store(file);
            QCOMPARE(store.value(QStringLiteral("corvane_workspace_root")), std::nullopt);
            store.setValue(QStringLiteral("corvane_workspace_root"), QStringLiteral("/home/dev/Corvane Projekte"));
            // The slash in the key and the blank in the value above must come back unchanged.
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
        // The bridge starts in the child alone, so the test process keeps its own signal handling.
        // The _exit() is reached only if the signal did not end the child; it skips the exit
        // handlers inherited from the test, and the WIFSIGNALED check then fails.
        if (child == 0) {
            CrashReportingBridge bridge(marker);
            bridge.start();
            ::raise(SIGFPE);
            ::_exit(0);
        }
        int status = 0;
        // Blocks until the child is gone, so the marker is complete before it is read.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        // The bridge has to let the process die of the original signal, not end it with an exit
        // code.
        QCOMPARE(WTERMSIG(status), SIGFPE);

        CrashReportingBridge nextRun(marker);
        // Taking the signal uses it up: the second call finds nothing, so one crash is reported
        // once.
        QCOMPARE(nextRun.takePreviousCrashSignal(), std::optional<int>(SIGFPE));
        QCOMPARE(nextRun.takePreviousCrashSignal(), std::nullopt);
    }
};

CORVANE_TEST_MAIN(TestPlatformPlugins)
#include "tst_platform_plugins.moc"
