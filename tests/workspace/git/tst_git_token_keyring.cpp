// The Git token in a real Secret Service (tests/run_with_secret_service.sh):
// stored through "git credential approve" and the helper program, read back
// by the app directly and by Git below the workspace root through the
// workspace configuration. The token travels on standard input only.

#include "git_test_world.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/qb_logger.h"
#include "core/secure_store/keychain_credential_store.h"
#include "workspace/git/git_identity_configurator.h"
#include "workspace/process/child_process.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>

using namespace corvane::workspace;
using corvane::core::KeychainCredentialStore;
using corvane::testing::awaitTask;
using corvane::testing::GitTestWorld;

namespace {

const QString secret = QStringLiteral("glpat-secret-0123456789");

QStringList logged;

std::shared_ptr<KeychainCredentialStore> keychain()
{
    return std::make_shared<KeychainCredentialStore>();
}

QByteArray fillRequest(const QString& host)
{
    return QStringLiteral("protocol=https\nhost=%1\n\n").arg(host).toUtf8();
}

} // namespace

class TestGitTokenKeyring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        logged.clear();
        corvane::core::QbLogger::setSinkForTesting([](const corvane::core::QbLogger::Record& record) {
            logged.append(record.message + QLatin1Char(' ') + record.errorText);
        });
        for (const QString& host : { QStringLiteral("git.example.test"), QStringLiteral("git.example.test:8443") })
            awaitTask(KeychainCredentialStore().remove(QStringLiteral("git-credential:https://") + host));
    }
    void cleanup() { corvane::core::QbLogger::setSinkForTesting({}); }

    void storedTokenReachesGitBelowTheRootOnly_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("host");
        QTest::newRow("default port") << "https://git.example.test/"
                                      << "git.example.test";
        QTest::newRow("own port") << "https://git.example.test:8443"
                                  << "git.example.test:8443";
    }
    void storedTokenReachesGitBelowTheRootOnly()
    {
        QFETCH(QString, origin);
        QFETCH(QString, host);
        GitTestWorld world(keychain());
        world.serveGitServer(origin, world.server.url(QStringLiteral("/api/v4")).toString());
        // A plain-text store the user configured must never see the token.
        world.runGit({ QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("credential.helper"),
            QStringLiteral("store") });
        const QString inside = world.workspaceRoot + QStringLiteral("/org/project/app");
        const QString outside = world.kit.home() + QStringLiteral("/elsewhere");
        world.makeRepository(inside);
        world.makeRepository(outside);

        awaitTask(world.token.storeGitAccessTokenLocally(
            QStringLiteral("  ") + secret, QStringLiteral(" dev@example.test ")));

        // The app reads it directly.
        QCOMPARE(awaitTask(world.token.loadLocalGitAccessToken()), std::optional<QString>(secret));
        // Git finds it below the workspace root, through the workspace helper.
        world.kit.setEnvironmentValue(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
        const GitTestWorld::GitResult below
            = world.runGit({ QStringLiteral("credential"), QStringLiteral("fill") }, inside, fillRequest(host));
        QCOMPARE(below.exitCode, 0);
        QVERIFY(below.standardOutput.contains("username=dev@example.test\n"));
        QVERIFY(below.standardOutput.contains("password=" + secret.toUtf8() + "\n"));
        // Nowhere else.
        const GitTestWorld::GitResult elsewhere
            = world.runGit({ QStringLiteral("credential"), QStringLiteral("fill") }, outside, fillRequest(host));
        QVERIFY(elsewhere.exitCode != 0);
        QVERIFY(!elsewhere.standardOutput.contains(secret.toUtf8()));

        // Never in an argument, a file of the home folder (configurations, a
        // plain-text store) or a log record.
        for (const QString& argument : world.recordedGitArguments())
            QVERIFY2(!argument.contains(secret), qPrintable(argument));
        QCOMPARE(world.filesHolding(secret.toUtf8()), QStringList());
        QVERIFY(!QFile::exists(world.kit.home() + QStringLiteral("/.git-credentials")));
        for (const QString& record : logged)
            QVERIFY2(!record.contains(secret), qPrintable(record));
        // The approve run named the workspace helper alone.
        const QStringList arguments = world.recordedGitArguments();
        const qsizetype approve = arguments.indexOf(QStringLiteral("approve"));
        QVERIFY(approve >= 5);
        QCOMPARE(arguments.mid(approve - 5, 6),
            QStringList({ QStringLiteral("-c"), QStringLiteral("credential.helper="), QStringLiteral("-c"),
                QStringLiteral("credential.helper=") + world.setup.credentialHelperValue(),
                QStringLiteral("credential"), QStringLiteral("approve") }));
    }

    void legacyFileMovesIntoTheKeyring_data()
    {
        QTest::addColumn<QByteArray>("legacyFile");
        QTest::addColumn<QString>("token"); // "" when nothing is moved
        QTest::newRow("usable line") << QByteArray("https://dev%40example.test:legacy%2Btoken@git.example.test\n")
                                     << "legacy+token";
        QTest::newRow("other host only") << QByteArray("https://dev:legacy@other.test\n") << "";
    }
    void legacyFileMovesIntoTheKeyring()
    {
        QFETCH(QByteArray, legacyFile);
        QFETCH(QString, token);
        GitTestWorld world(keychain());
        world.setup.ensureConfigDirectory();
        const QString legacy = world.setup.paths().legacyCredentialsPath();
        QFile file(legacy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(legacyFile);
        file.close();
        const QString config = world.setup.paths().configPath();
        world.runGit({ QStringLiteral("config"), QStringLiteral("--file"), config, QStringLiteral("credential.helper"),
            world.setup.legacyCredentialHelperValue() });

        const std::optional<QString> loaded = awaitTask(world.token.loadLocalGitAccessToken());
        QCOMPARE(loaded, token.isEmpty() ? std::nullopt : std::optional<QString>(token));
        QVERIFY(!QFile::exists(legacy));
        const GitTestWorld::GitResult helpers = world.runGit({ QStringLiteral("config"), QStringLiteral("--file"),
            config, QStringLiteral("--get-all"), QStringLiteral("credential.helper") });
        QCOMPARE(QString::fromUtf8(helpers.standardOutput),
            QStringLiteral("\n") + world.setup.credentialHelperValue() + "\n");
    }

    void identitySessionStoresTheBackendsToken()
    {
        GitTestWorld world(keychain());
        world.backend.postAnswers.insert(GitAccessToken::ensureNativeAppPath,
            { 200,
                QStringLiteral("{\"patName\":\"corvane-test-host\",\"action\":\"created\",\"token\":\"%1\"}")
                    .arg(secret)
                    .toUtf8() });
        GitIdentityConfigurator configurator(world.git, world.setup, world.token, world.gitlabConfig,
            { [](GitIdentity) -> QCoro::Task<DeveloperToolStatus> { co_return DeveloperToolStatus(); },
                [](QList<DeveloperToolStatus>) -> QCoro::Task<> { co_return; } });
        const ToolInstallSession session = configurator.configureGitIdentitySession(
            QStringLiteral("dev@example.test"), QStringLiteral("dev@example.test"), QStringLiteral("Dev"));
        QStringList messages;
        DeveloperToolInstallState last = DeveloperToolInstallState::running;
        const std::function<QCoro::Task<>()> read = [&]() -> QCoro::Task<> {
            while (const std::optional<ToolInstallProgress> event = co_await session.next()) {
                messages.append(event->message());
                last = event->state();
            }
        };
        awaitTask(read(), std::chrono::seconds(60));
        QCOMPARE(last, DeveloperToolInstallState::success);
        QVERIFY(messages.contains(QStringLiteral("GitLab PAT corvane-test-host (created) bereitgestellt.")));
        QVERIFY(
            messages.contains(QStringLiteral("Setze credential.https://git.example.test.username=dev@example.test")));
        QVERIFY(messages.contains(QStringLiteral("Speichere GitLab-Zugangsdaten…")));
        QCOMPARE(awaitTask(world.token.loadLocalGitAccessToken()), std::optional<QString>(secret));
        for (const QString& message : messages)
            QVERIFY(!message.contains(secret));
    }

    void resolveAsksTheBackendOnce()
    {
        GitTestWorld world(keychain());
        world.backend.postAnswers.insert(GitAccessToken::ensureNativeAppPath,
            { 200,
                QStringLiteral("{\"patName\":\"p\",\"action\":\"created\",\"token\":\" %1 \"}").arg(secret).toUtf8() });
        QCOMPARE(awaitTask(world.token.resolveGitAccessTokenForOperations(QStringLiteral("dev@example.test")),
                     std::chrono::seconds(60)),
            std::optional<QString>(secret));
        QCOMPARE(awaitTask(world.token.resolveGitAccessTokenForOperations(QStringLiteral("dev@example.test"))),
            std::optional<QString>(secret));
        QCOMPARE(world.backend.posts.size(), 1);
        QCOMPARE(
            world.backend.posts.first().second, QByteArray("{\"hostname\":\"test-host\",\"hasLocalToken\":false}"));
    }

    // A keyring that never answers (its daemon stopped): the helper gives
    // up by itself within its limit, and git goes on as without it.
    void theHelperGivesUpWhenTheKeyringNeverAnswers()
    {
        GitTestWorld world(keychain());
        world.kit.setEnvironmentValue(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
        awaitTask(world.token.storeGitAccessTokenLocally(secret, QStringLiteral("dev@example.test")));
        const QString repository = world.workspaceRoot + QStringLiteral("/project/app");
        world.makeRepository(repository);
        const uint daemon
            = QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("org.freedesktop.secrets")).value();
        QVERIFY(daemon > 0);
        QVERIFY(::kill(pid_t(daemon), SIGSTOP) == 0);
        const auto resume = qScopeGuard([daemon] { ::kill(pid_t(daemon), SIGCONT); });
        const ProcessRun fill
            = awaitTask(runChildProcess(world.kit.processContext(), world.kit.path(QStringLiteral("/usr/bin/git")),
                            { QStringLiteral("-C"), repository, QStringLiteral("credential"), QStringLiteral("fill") },
                            std::chrono::seconds(120), fillRequest(QStringLiteral("git.example.test"))),
                std::chrono::seconds(150));
        QVERIFY(!fill.timedOut);
        // No prompt allowed: git fails as it does without any helper.
        QVERIFY(fill.exitCode != 0);
        QVERIFY(!fill.standardOutput.contains(secret.toUtf8()));
        QVERIFY2(
            fill.standardError.contains("corvane-git-credential: Der sichere Schlüsselbund hat nicht innerhalb von"),
            fill.standardError.constData());
        QVERIFY2(fill.standardError.contains("terminal prompts disabled"), fill.standardError.constData());
    }
};

CORVANE_TEST_MAIN(TestGitTokenKeyring)
#include "tst_git_token_keyring.moc"
