// Runs three times: against a real Secret Service (tests/run_with_secret_service.sh
// gives it one), with no session bus at all, and on a session bus that
// nothing provides the Secret Service on. The keychain store must fail
// without a keyring instead of falling back to a plain file; the platform
// store falls back to its user-only file exactly there, and never when a
// keyring exists but does not answer.

#include "core/qb_logger.h"
#include "core/secure_store/keychain_credential_store.h"
#include "core/secure_store/platform_credential_store.h"
#include "core/secure_store/secure_store_exception.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QtTest>

#include <csignal>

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
        // Nothing but the file itself is left in the folder (no temporary copy).
        QCOMPARE(QDir(QFileInfo(fileStorePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("credentials.json") });

        // A damaged file is an error of the store, not an empty one.
        QFile damaged(fileStorePath());
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("{\"b\": 7}");
        damaged.close();
        QVERIFY_THROWS_EXCEPTION(SecureStoreException, awaitTask(store.read(QStringLiteral("b"))));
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
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(SecureStoreException, awaitTask(store.read(QStringLiteral("k"))));
        QVERIFY_THROWS_EXCEPTION(
            SecureStoreException, awaitTask(store.write(QStringLiteral("k"), QStringLiteral("w"))));
        const qint64 waited = clock.elapsed();
        QVERIFY(::kill(pid_t(pid), SIGCONT) == 0);
        QVERIFY2(waited < 3000, qPrintable(QString::number(waited)));
        QCOMPARE(store.backend(), PlatformCredentialStore::Backend::keyring);
        QVERIFY(!QFile::exists(fileStorePath()));

        // Answering again, it is used again; the abandoned jobs end quietly.
        store.setAnswerTimeLimit(std::nullopt);
        QCOMPARE(awaitTask(store.read(QStringLiteral("k"))).has_value(), true);
        awaitTask(store.remove(QStringLiteral("k")));
        QTest::qWait(100);
    }
};

CORVANE_TEST_MAIN(TestKeychainCredentialStore)
#include "tst_keychain_credential_store.moc"
