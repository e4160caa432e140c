// Runs twice: against a real Secret Service (tests/run_with_secret_service.sh
// gives it one), and with no session bus at all, where the store must fail
// instead of falling back to a plain file.

#include "core/secure_store/keychain_credential_store.h"
#include "core/secure_store/secure_store_exception.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include <QCoroTask>
#include <QtTest>

using corvane::core::KeychainCredentialStore;
using corvane::core::SecureStoreException;
using corvane::testing::awaitTask;

namespace {

bool withoutSecretService()
{
    return qEnvironmentVariableIsSet("CORVANE_TEST_WITHOUT_SECRET_SERVICE");
}

} // namespace

class TestKeychainCredentialStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        const bool unavailableCase = qstrcmp(QTest::currentTestFunction(), "unavailableSecretServiceFails") == 0;
        if (withoutSecretService() && !unavailableCase)
            QSKIP("needs the Secret Service");
        if (!withoutSecretService() && unavailableCase)
            QSKIP("runs in the variant without a session bus");
    }

    void writeReadOverwriteAndRemove()
    {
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
        // The insecure fallback would put the value into a settings file under
        // the test's HOME; the Secret Service keeps it elsewhere.
        KeychainCredentialStore store(QStringLiteral("corvane-test"));
        const QString secret = QStringLiteral("plain-text-canary-4711");
        awaitTask(store.write(QStringLiteral("canary"), secret));
        QDirIterator files(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(secret.toUtf8()), qPrintable(file.fileName()));
        }
        awaitTask(store.remove(QStringLiteral("canary")));
    }

    void unavailableSecretServiceFails()
    {
        KeychainCredentialStore store(QStringLiteral("corvane-test-unavailable"));
        const QString secret = QStringLiteral("plain-text-canary-0815");
        QVERIFY_THROWS_EXCEPTION(SecureStoreException, awaitTask(store.write(QStringLiteral("k"), secret)));
        QVERIFY_THROWS_EXCEPTION(SecureStoreException, awaitTask(store.read(QStringLiteral("k"))));

        // Nothing landed in a settings file either.
        QDirIterator files(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(secret.toUtf8()), qPrintable(file.fileName()));
        }
    }
};

CORVANE_TEST_MAIN(TestKeychainCredentialStore)
#include "tst_keychain_credential_store.moc"
