// Runs three times: against a real Secret Service (tests/run_with_secret_service.sh
// gives it one), with no session bus at all, and on a session bus that
// nothing provides the Secret Service on. The keychain store must fail
// without a keyring instead of falling back to a plain file; the platform
// store falls back to its user-only file exactly there, and never when a
// keyring exists but does not answer.

#include "core/qb_logger.h"
#include "core/secure_store/file_credential_store.h"
#include "core/secure_store/keychain_credential_store.h"
#include "core/secure_store/platform_credential_store.h"
#include "core/secure_store/secure_store_exception.h"
#include "core/secure_store/secure_store_timeout.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

using corvane::core::KeychainCredentialStore;
using corvane::core::PlatformCredentialStore;
using corvane::core::SecureStoreException;
using corvane::testing::awaitTask;
using namespace std::chrono_literals;

namespace {

enum class Keyring { running, noBus, busWithoutProvider };

Keyring keyring()
{
    if (qEnvironmentVariableIsSet("CORVANE_TEST_WITHOUT_SECRET_SERVICE"))
        return Keyring::noBus;
    if (qEnvironmentVariableIsSet("CORVANE_TEST_BUS_WITHOUT_SECRET_SERVICE"))
        return Keyring::busWithoutProvider;
    return Keyring::running;
}

QString fileStorePath()
{
    return QDir::homePath() + QStringLiteral("/.config/corvane/credentials.json");
}

void verifyNoPlainCopy(const QString& secret)
{
    // The insecure fallback would put the value into a settings file under
    // the test's HOME; the Secret Service keeps it elsewhere.
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains(secret.toUtf8()), qPrintable(file.fileName()));
    }
}

ino_t fileInode(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QCoro::Task<corvane::core::SecretServicePresence> presentProbe(std::optional<std::chrono::milliseconds>)
{
    co_return corvane::core::SecretServicePresence { corvane::core::SecretServicePresence::State::present,
        QStringLiteral("test") };
}

// A keyring in memory that refuses to store (as a locked one does), or gives
// no answer in time at all; removals pass while it only refuses.
class RefusingKeyring final : public corvane::core::SecureCredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        answerOrFail();
        co_return m_items.contains(key) ? std::optional<QString>(m_items.value(key)) : std::nullopt;
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        answerOrFail();
        if (refuses)
            throw SecureStoreException(QStringLiteral("refused"), QStringLiteral("locked"));
        m_items.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        answerOrFail();
        m_items.remove(key);
        co_return;
    }

    bool refuses = true;
    bool silent = false;
    int asked = 0;

private:
    void answerOrFail()
    {
        ++asked;
        if (silent)
            throw corvane::core::SecureStoreTimeout(QStringLiteral("no answer"));
    }

    QHash<QString, QString> m_items;
};

} // namespace

class TestKeychainCredentialStore : public QObject {
    Q_OBJECT

    static bool runsWith(std::initializer_list<Keyring> keyrings)
    {
        return std::find(keyrings.begin(), keyrings.end(), keyring()) != keyrings.end();
    }

private Q_SLOTS:
    void init() { QDir(QDir::homePath() + QStringLiteral("/.config/corvane")).removeRecursively(); }

    void writeReadOverwriteAndRemove()
    {
        if (!runsWith({ Keyring::running }))
            QSKIP("runs in another keyring variant");
        KeychainCredentialStore store(QStringLiteral("corvane-test"));
        const QString key = QStringLiteral("corvane_access_token");

        QCOMPARE(awaitTask(store.read(key)), std::nullopt);

        awaitTask(store.write(key, QStringLiteral("first value")));
        QCOMPARE(awaitTask(store.read(key)), std::optional<QString>(QStringLiteral("first value")));

        // Text beyond Latin-1 comes back unchanged.
        const QString second = QStringLiteral("zweiter Wert äöü ✓");
        awaitTask(store.write(key, second));
        QCOMPARE(awaitTask(store.read(key)), std::optional<QString>(second));

        awaitTask(store.remove(key));
        QCOMPARE(awaitTask(store.read(key)), std::nullopt);
        // Removing what is not there is no error.
        awaitTask(store.remove(key));
    }

    void keysAndServicesAreSeparate()
    {
        if (!runsWith({ Keyring::running }))
            QSKIP("runs in another keyring variant");
        KeychainCredentialStore corvane(QStringLiteral("corvane-test"));
        KeychainCredentialStore other(QStringLiteral("corvane-test-other"));
        awaitTask(corvane.write(QStringLiteral("a"), QStringLiteral("1")));
        awaitTask(corvane.write(QStringLiteral("b"), QStringLiteral("2")));
        awaitTask(other.write(QStringLiteral("a"), QStringLiteral("3")));

        QCOMPARE(awaitTask(corvane.read(QStringLiteral("a"))), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(awaitTask(corvane.read(QStringLiteral("b"))), std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(awaitTask(other.read(QStringLiteral("a"))), std::optional<QString>(QStringLiteral("3")));

        awaitTask(corvane.remove(QStringLiteral("a")));
        QCOMPARE(awaitTask(other.read(QStringLiteral("a"))), std::optional<QString>(QStringLiteral("3")));
        awaitTask(corvane.remove(QStringLiteral("b")));
        awaitTask(other.remove(QStringLiteral("a")));
    }

    void nothingIsWrittenToPlainFiles()
    {
        if (!runsWith({ Keyring::running }))
            QSKIP("runs in another keyring variant");
        KeychainCredentialStore store(QStringLiteral("corvane-test"));
        const QString secret = QStringLiteral("plain-text-canary-4711");
        awaitTask(store.write(QStringLiteral("canary"), secret));
        verifyNoPlainCopy(secret);
        awaitTask(store.remove(QStringLiteral("canary")));
    }

    void unavailableSecretServiceFails()
    {
        if (!runsWith({ Keyring::noBus, Keyring::busWithoutProvider }))
            QSKIP("runs in another keyring variant");
        KeychainCredentialStore store(QStringLiteral("corvane-test-unavailable"));
        const QString secret = QStringLiteral("plain-text-canary-0815");
        QVERIFY_THROWS_EXCEPTION(SecureStoreException, awaitTask(store.write(QStringLiteral("k"), secret)));
        QVERIFY_THROWS_EXCEPTION(SecureStoreException, awaitTask(store.read(QStringLiteral("k"))));
        verifyNoPlainCopy(secret);
    }

    void platformStoreKeepsToTheKeyringWhereOneRuns()
    {
        if (!runsWith({ Keyring::running }))
            QSKIP("runs in another keyring variant");
        PlatformCredentialStore store({ QStringLiteral("corvane-test"), fileStorePath() });
        const QString secret = QStringLiteral("keyring-canary-1234");
        awaitTask(store.write(QStringLiteral("k"), secret));
        QCOMPARE(store.backend(), PlatformCredentialStore::Backend::keyring);
        QCOMPARE(awaitTask(store.read(QStringLiteral("k"))), std::optional<QString>(secret));
        QVERIFY(!QFile::exists(fileStorePath()));
        verifyNoPlainCopy(secret);
        awaitTask(store.remove(QStringLiteral("k")));
    }

    void platformStoreFallsBackToAUserOnlyFileWithoutAKeyringService()
    {
        if (!runsWith({ Keyring::noBus, Keyring::busWithoutProvider }))
            QSKIP("runs in another keyring variant");
        QStringList notes;
        corvane::core::QbLogger::setSinkForTesting(
            [&notes](const corvane::core::QbLogger::Record& record) { notes.append(record.message); });
        PlatformCredentialStore store({ QStringLiteral("corvane-test"), fileStorePath() });
        awaitTask(store.write(QStringLiteral("a"), QStringLiteral("1")));
        awaitTask(store.write(QStringLiteral("b"), QStringLiteral("2 äöü")));
        awaitTask(store.remove(QStringLiteral("a")));
        corvane::core::QbLogger::setSinkForTesting({});

        QCOMPARE(store.backend(), PlatformCredentialStore::Backend::file);
        QCOMPARE(notes.filter(QStringLiteral("No Secret Service answers")).size(), 1);
        QCOMPARE(awaitTask(store.read(QStringLiteral("a"))), std::nullopt);
        QCOMPARE(awaitTask(store.read(QStringLiteral("b"))), std::optional<QString>(QStringLiteral("2 äöü")));
        const auto userOnly = [](const QString& path) {
            return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        };
        QCOMPARE(userOnly(fileStorePath()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(userOnly(QFileInfo(fileStorePath()).absolutePath()),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Nothing but the file itself and its (empty, private) lock file is
        // left in the folder (no temporary copy).
        QCOMPARE(QDir(QFileInfo(fileStorePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList({ QStringLiteral("credentials.json"), QStringLiteral("credentials.json.lock") }));
        QCOMPARE(QFileInfo(fileStorePath() + QStringLiteral(".lock")).size(), 0);
        QCOMPARE(userOnly(fileStorePath() + QStringLiteral(".lock")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // A damaged file is an error of the store, not an empty one.
        QFile damaged(fileStorePath());
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("{\"b\": 7}");
        damaged.close();
        QVERIFY_THROWS_EXCEPTION(SecureStoreException, awaitTask(store.read(QStringLiteral("b"))));
    }

    // A keyring found after runs without one takes over the file's items;
    // the file goes.
    void aKeyringThatAppearsTakesOverTheFile()
    {
        if (!runsWith({ Keyring::running }))
            QSKIP("runs in another keyring variant");
        const QString canary = QStringLiteral("file-canary-2718");
        corvane::core::FileCredentialStore file(fileStorePath());
        awaitTask(file.write(QStringLiteral("corvane_refresh_token"), canary));
        awaitTask(file.write(QStringLiteral("other"), QStringLiteral("second-canary-3141")));

        PlatformCredentialStore store({ QStringLiteral("corvane-test"), fileStorePath() });
        QCOMPARE(awaitTask(store.read(QStringLiteral("corvane_refresh_token"))), std::optional<QString>(canary));
        QCOMPARE(store.backend(), PlatformCredentialStore::Backend::keyring);
        QVERIFY(!QFile::exists(fileStorePath()));
        KeychainCredentialStore keyring(QStringLiteral("corvane-test"));
        QCOMPARE(awaitTask(keyring.read(QStringLiteral("other"))),
            std::optional<QString>(QStringLiteral("second-canary-3141")));
        verifyNoPlainCopy(canary);
        awaitTask(store.remove(QStringLiteral("corvane_refresh_token")));
        awaitTask(store.remove(QStringLiteral("other")));
    }

    // While the keyring has not taken the file over (it refuses to store), a
    // removal takes the item out of the file too: nothing stays at rest
    // after a sign-out.
    void aRemovalAlsoClearsAFileNotTakenOverYet()
    {
        if (!runsWith({ Keyring::noBus }))
            QSKIP("runs in one variant only");
        corvane::core::FileCredentialStore file(fileStorePath());
        awaitTask(file.write(QStringLiteral("corvane_access_token"), QStringLiteral("a")));
        awaitTask(file.write(QStringLiteral("kept"), QStringLiteral("k")));
        auto keyring = std::make_shared<RefusingKeyring>();
        PlatformCredentialStore::Options options { QStringLiteral("corvane-test"), fileStorePath(), presentProbe,
            keyring };
        PlatformCredentialStore store(options);

        awaitTask(store.remove(QStringLiteral("corvane_access_token")));
        QCOMPARE(store.backend(), PlatformCredentialStore::Backend::keyring);
        QCOMPARE(awaitTask(file.read(QStringLiteral("corvane_access_token"))), std::nullopt);
        QCOMPARE(awaitTask(file.read(QStringLiteral("kept"))), std::optional<QString>(QStringLiteral("k")));

        // Once the keyring stores, it takes the rest over.
        keyring->refuses = false;
        QCOMPARE(awaitTask(store.read(QStringLiteral("kept"))), std::optional<QString>(QStringLiteral("k")));
        QVERIFY(!QFile::exists(fileStorePath()));
    }

    // Within one phase with a time limit the store waits for a silent bus or
    // keyring once: later operations fail at once. A new phase asks again.
    void aPhaseWaitsForTheKeyringOnce_data()
    {
        QTest::addColumn<bool>("busSilent");
        QTest::newRow("the bus does not answer") << true;
        QTest::newRow("the keyring does not answer") << false;
    }
    void aPhaseWaitsForTheKeyringOnce()
    {
        if (!runsWith({ Keyring::noBus }))
            QSKIP("runs in one variant only");
        QFETCH(bool, busSilent);
        int probed = 0;
        auto keyring = std::make_shared<RefusingKeyring>();
        keyring->silent = true;
        PlatformCredentialStore::Options options { QStringLiteral("corvane-test"), fileStorePath(),
            [&probed, busSilent](
                std::optional<std::chrono::milliseconds>) -> QCoro::Task<corvane::core::SecretServicePresence> {
                ++probed;
                co_return corvane::core::SecretServicePresence { busSilent
                        ? corvane::core::SecretServicePresence::State::noAnswer
                        : corvane::core::SecretServicePresence::State::present,
                    QStringLiteral("test") };
            },
            keyring };
        PlatformCredentialStore store(options);
        store.setAnswerTimeLimit(10s);
        for (int i = 0; i < 3; ++i)
            QVERIFY_THROWS_EXCEPTION(SecureStoreException, awaitTask(store.read(QStringLiteral("k"))));
        const auto waits = [&] { return busSilent ? probed : keyring->asked; };
        QCOMPARE(waits(), 1);

        store.setAnswerTimeLimit(std::nullopt);
        QVERIFY_THROWS_EXCEPTION(SecureStoreException, awaitTask(store.read(QStringLiteral("k"))));
        QCOMPARE(waits(), 2);
    }

    // The file store writes nothing when nothing changes (Git stores the
    // credential after every fetch).
    void anUnchangedValueIsNotWrittenAgain()
    {
        if (!runsWith({ Keyring::noBus }))
            QSKIP("runs in one variant only");
        corvane::core::FileCredentialStore file(fileStorePath());
        awaitTask(file.write(QStringLiteral("a"), QStringLiteral("1")));
        const ino_t inode = fileInode(fileStorePath());
        awaitTask(file.write(QStringLiteral("a"), QStringLiteral("1")));
        awaitTask(file.remove(QStringLiteral("absent")));
        QCOMPARE(fileInode(fileStorePath()), inode);
        awaitTask(file.write(QStringLiteral("a"), QStringLiteral("2")));
        QVERIFY(fileInode(fileStorePath()) != inode);
    }

    void aKeyringThatDoesNotAnswerCountsAsUnavailable()
    {
        if (!runsWith({ Keyring::running }))
            QSKIP("runs in another keyring variant");
        // The keyring daemon stops answering (as one waiting for an unlock
        // nobody can give): the time limit ends the wait, and the file store
        // does not take over.
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        const uint pid = bus->servicePid(QStringLiteral("org.freedesktop.secrets")).value();
        QVERIFY(pid > 0);
        PlatformCredentialStore store({ QStringLiteral("corvane-test"), fileStorePath() });
        awaitTask(store.write(QStringLiteral("k"), QStringLiteral("v"))); // the keyring is chosen
        store.setAnswerTimeLimit(300ms);
        QVERIFY(::kill(pid_t(pid), SIGSTOP) == 0);
        // The time limit ends the first wait (a wait without one would not
        // end while the daemon is stopped).
        QVERIFY_THROWS_EXCEPTION(corvane::core::SecureStoreTimeout, awaitTask(store.read(QStringLiteral("k"))));
        // The phase does not wait again.
        QString second;
        try {
            awaitTask(store.write(QStringLiteral("k"), QStringLiteral("w")));
        } catch (const SecureStoreException& error) {
            second = error.detail();
        }
        QVERIFY(::kill(pid_t(pid), SIGCONT) == 0);
        QVERIFY2(second.contains(QStringLiteral("earlier in this phase")), qPrintable(second));
        QCOMPARE(store.backend(), PlatformCredentialStore::Backend::keyring);
        QVERIFY(!QFile::exists(fileStorePath()));

        // Answering again, it is used again; the abandoned jobs end quietly.
        store.setAnswerTimeLimit(std::nullopt);
        QCOMPARE(awaitTask(store.read(QStringLiteral("k"))).has_value(), true);
        awaitTask(store.remove(QStringLiteral("k")));
        QTest::qWait(100);
    }

    // The file and its lock are opened without following a link, and only
    // as regular files: a link in their place (planted to send the tokens
    // elsewhere, or to read another file as the store) or a FIFO (whose
    // open or read would wait for a writer for good) is refused at once with
    // an error that says so, and what a link points to stays as it was.
    void linksInPlaceOfTheFileAreRefused_data()
    {
        QTest::addColumn<QString>("place"); // "file" or "lock"
        QTest::addColumn<QString>("kind"); // "link", "dangling link" or "fifo"
        QTest::addColumn<QString>("refusal");
        QTest::newRow("file to a file") << "file"
                                        << "link"
                                        << "symbolic link";
        QTest::newRow("file to nowhere") << "file"
                                         << "dangling link"
                                         << "symbolic link";
        QTest::newRow("lock to a file") << "lock"
                                        << "link"
                                        << "symbolic link";
        QTest::newRow("file is a FIFO") << "file"
                                        << "fifo"
                                        << "not a regular file";
        QTest::newRow("lock is a FIFO") << "lock"
                                        << "fifo"
                                        << "not a regular file";
    }
    void linksInPlaceOfTheFileAreRefused()
    {
        QFETCH(QString, place);
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        if (!runsWith({ Keyring::noBus }))
            QSKIP("runs in one variant only");
        corvane::core::FileCredentialStore store(fileStorePath());
        QVERIFY(QDir().mkpath(QFileInfo(fileStorePath()).absolutePath()));
        const QString inPlace = place == QLatin1String("file") ? fileStorePath() : store.lockPath();
        const QString target = QDir::homePath() + QStringLiteral("/elsewhere.json");
        const QByteArray targetText = "{\"k\":\"theirs\"}";
        QFile::remove(target);
        if (kind == QLatin1String("link")) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(targetText);
        }
        if (kind == QLatin1String("fifo"))
            QVERIFY(::mkfifo(QFile::encodeName(inPlace).constData(), 0600) == 0);
        else
            QVERIFY(QFile::link(target, inPlace));

        const auto refused = [](QCoro::Task<> task) -> QString {
            try {
                awaitTask(std::move(task));
            } catch (const SecureStoreException& error) {
                return error.detail();
            }
            return QString();
        };
        const auto read = [&store]() -> QCoro::Task<> { co_await store.read(QStringLiteral("k")); };
        const QString written = refused(store.write(QStringLiteral("k"), QStringLiteral("mine")));
        QVERIFY2(written.contains(refusal), qPrintable(written));
        if (place == QLatin1String("file")) {
            const QString readDetail = refused(read());
            QVERIFY2(readDetail.contains(refusal), qPrintable(readDetail));
        }
        QFile file(target);
        QCOMPARE(file.exists(), kind == QLatin1String("link"));
        if (file.exists()) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), targetText);
        }
    }

    // A store file that others can read (made by hand, or copied) is made
    // user-only when the app first reads it.
    void widerModesAreNarrowedAtTheFirstRead()
    {
        if (!runsWith({ Keyring::noBus }))
            QSKIP("runs in one variant only");
        const auto modes = [] {
            return QFile::permissions(fileStorePath())
                & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        };
        corvane::core::FileCredentialStore store(fileStorePath());
        awaitTask(store.write(QStringLiteral("k"), QStringLiteral("v")));
        QVERIFY(QFile::setPermissions(fileStorePath(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QCOMPARE(awaitTask(corvane::core::FileCredentialStore(fileStorePath()).read(QStringLiteral("k"))),
            std::optional<QString>(QStringLiteral("v")));
        QCOMPARE(modes(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // A narrower one stays.
        QVERIFY(QFile::setPermissions(fileStorePath(), QFileDevice::ReadOwner));
        QCOMPARE(awaitTask(store.read(QStringLiteral("k"))), std::optional<QString>(QStringLiteral("v")));
        QCOMPARE(modes(), QFileDevice::ReadOwner);
    }
};

CORVANE_TEST_MAIN(TestKeychainCredentialStore)
#include "tst_keychain_credential_store.moc"
