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
#include "workspace/git/workspace_git_guard.h"
#include "workspace/process/child_process.h"
#include "workspace/process/terminal_launcher_linux.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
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
        for (const QString& host : { QStringLiteral("git.example.test"), QStringLiteral("git.example.test:8443"),
                 QStringLiteral("git.example.test:8080") })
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

    // The username entry of the workspace configuration names the URL the
    // helper answers and the credential is kept for (https, the server's
    // host and port), whatever scheme the web origin names.
    void identitySessionStoresTheBackendsToken_data()
    {
        QTest::addColumn<QString>("webOrigin");
        QTest::addColumn<QString>("serverUrl");
        QTest::newRow("https origin") << "https://git.example.test"
                                      << "https://git.example.test";
        QTest::newRow("http origin") << "http://git.example.test/"
                                     << "https://git.example.test";
        QTest::newRow("http origin with a port") << "http://git.example.test:8080"
                                                 << "https://git.example.test:8080";
    }
    void identitySessionStoresTheBackendsToken()
    {
        QFETCH(QString, webOrigin);
        QFETCH(QString, serverUrl);
        GitTestWorld world(keychain());
        world.serveGitServer(webOrigin, world.server.url(QStringLiteral("/api/v4")).toString());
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
        const QString usernameKey = QStringLiteral("credential.%1.username").arg(serverUrl);
        QVERIFY2(messages.contains(QStringLiteral("Setze %1=dev@example.test").arg(usernameKey)),
            qPrintable(messages.join(QLatin1Char('\n'))));
        QVERIFY(messages.contains(QStringLiteral("Speichere GitLab-Zugangsdaten…")));
        // Git reads it for the server's URL from the workspace configuration,
        // and under no other name.
        const GitTestWorld::GitResult usernames
            = world.runGit({ QStringLiteral("config"), QStringLiteral("--file"), world.setup.paths().configPath(),
                QStringLiteral("--get-regexp"), QStringLiteral("^credential\\..*\\.username$") });
        QCOMPARE(usernames.output(), usernameKey + QStringLiteral(" dev@example.test"));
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

    // The user adds the ordinary plain-text helper while the app runs:
    // globally, for the Git server's URL, in the repository's own file
    // after the include, globally after moving ~/.gitconfig into a dotfiles
    // folder and linking it back (as dotfile managers do), through a chain
    // of links re-pointed in its middle or a folder link re-pointed, through
    // a link whose target goes through ".." after a folder link, or
    // appended without a final line end (as some tools and editors write);
    // in a repository the app cloned and in one the user made. The steps
    // run in a shell in the home folder ($0: git), one after the other once
    // the app has put its block last after the one before. One
    // authenticated fetch's credential steps (fill, then approve) in a child
    // of the app leave the token in no file; where only the files protect
    // (a git the user runs outside the app), neither do they for the global
    // helpers.
    void userHelpersNeverSeeTheToken_data()
    {
        QTest::addColumn<QString>("placement");
        QTest::addColumn<QStringList>("steps"); // none: in the repository's own file
        QTest::addColumn<bool>("cloned");
        const QString helper = QStringLiteral(R"("$0" config --global credential.helper store)");
        const QList<std::pair<const char*, QStringList>> placements {
            { "global", { helper } },
            { "for the server's URL",
                { QStringLiteral(R"("$0" config --global credential.https://git.example.test.helper store)") } },
            { "in the repository after the include", {} },
            { "global, through a link made while the app runs",
                { QStringLiteral("mkdir dotfiles && mv .gitconfig dotfiles/gitconfig && "
                                 "ln -s dotfiles/gitconfig .gitconfig && ")
                    + helper } },
            { "global, through a chain of links re-pointed in its middle",
                { QStringLiteral(R"(mkdir d3 && mv .gitconfig d3/gitconfig && ln -s d3/gitconfig l2 && )"
                                 R"(ln -s l2 .gitconfig && "$0" config --global alias.st status)"),
                    QStringLiteral("mkdir d4 && cp d3/gitconfig d4/gitconfig && ln -sfn d4/gitconfig l2 && ")
                        + helper } },
            { "global, through a folder link re-pointed",
                { QStringLiteral(R"(mkdir d1 && mv .gitconfig d1/gitconfig && ln -s d1 dotfiles && )"
                                 R"(ln -s dotfiles/gitconfig .gitconfig && "$0" config --global alias.st status)"),
                    QStringLiteral("mkdir d2 && cp d1/gitconfig d2/gitconfig && ln -sfn d2 dotfiles && ") + helper } },
            { "global, through a folder link replaced by a real folder",
                { QStringLiteral(R"(mkdir dotA && mv .gitconfig dotA/gitconfig && ln -s dotA dot && )"
                                 R"(ln -s dot/gitconfig .gitconfig && "$0" config --global alias.st status)"),
                    // The user's pace: the guard has seen the link go
                    // before the folder comes.
                    QStringLiteral("rm dot && sleep 1 && mkdir dot && cp dotA/gitconfig dot/gitconfig && ")
                        + helper } },
            { "global, through .. after a folder link, made while the app runs",
                { QStringLiteral("mkdir -p Sync/dotfiles Sync/shared && ln -s Sync/dotfiles dotfiles && "
                                 "mv .gitconfig Sync/shared/gitconfig && "
                                 "ln -s ../shared/gitconfig Sync/dotfiles/gitconfig && "
                                 "ln -s dotfiles/gitconfig .gitconfig && ")
                    + helper } },
            { "global, appended without a final line end",
                { QStringLiteral(R"(printf '[credential]\n\thelper = store' >> .gitconfig)") } },
        };
        for (const auto& [placement, steps] : placements) {
            QTest::addRow("%s, cloned by the app", placement) << QString::fromLatin1(placement) << steps << true;
            QTest::addRow("%s, made by the user", placement) << QString::fromLatin1(placement) << steps << false;
        }
    }
    void userHelpersNeverSeeTheToken()
    {
        QFETCH(QString, placement);
        QFETCH(QStringList, steps);
        QFETCH(bool, cloned);
        GitTestWorld world(keychain());
        world.kit.setEnvironmentValue(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
        awaitTask(world.token.storeGitAccessTokenLocally(secret, QStringLiteral("dev@example.test")));
        const QString repository = world.workspaceRoot + QStringLiteral("/project/app");
        world.makeRepository(repository);
        world.runGit({ QStringLiteral("-C"), repository, QStringLiteral("remote"), QStringLiteral("add"),
            QStringLiteral("origin"), QStringLiteral("https://git.example.test/group/app.git") });
        if (cloned)
            world.runGit({ QStringLiteral("-C"), repository, QStringLiteral("config"), QStringLiteral("--add"),
                QStringLiteral("include.path"), world.includeValue() });

        // The app runs. A last line left without a line end counts as
        // finished after a short grace here (the writers of the steps have
        // ended by then).
        const std::unique_ptr<WorkspaceGitGuard> guard
            = world.makeGuard(2, std::chrono::milliseconds(50), std::chrono::milliseconds(500));
        QSignalSpy checked(guard.get(), &WorkspaceGitGuard::checked);
        guard->start();
        QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 30000);
        QCOMPARE(world.includesOf(repository), QStringList { world.includeValue() });

        const bool inRepository = steps.isEmpty();
        if (inRepository) {
            world.runGit({ QStringLiteral("-C"), repository, QStringLiteral("config"),
                QStringLiteral("credential.helper"), QStringLiteral("store") });
            QVERIFY(world.readFile(repository + QStringLiteral("/.git/config")).endsWith("helper = store\n"));
        }
        world.kit.linkRealTools(
            { QStringLiteral("mv"), QStringLiteral("ln"), QStringLiteral("mkdir"), QStringLiteral("cp"), QStringLiteral("rm"),
              QStringLiteral("sleep") });
        for (const QString& step : std::as_const(steps)) {
            const qsizetype checks = checked.size();
            QProcess shell;
            shell.setProcessEnvironment(world.kit.environment());
            shell.setWorkingDirectory(world.kit.home());
            shell.start(QStringLiteral("/bin/bash"), { QStringLiteral("-c"), step, world.gitProgram() });
            // The app's event loop runs meanwhile, as it does while the
            // user works: the guard sees each part of the step as it comes.
            QTRY_COMPARE_WITH_TIMEOUT(shell.state(), QProcess::NotRunning, 30000);
            QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
            // The step put text after the block (or the guard has checked it
            // already).
            QVERIFY(!world.scopeBlockIsLast() || checked.size() > checks);
            QTRY_VERIFY_WITH_TIMEOUT(checked.size() > checks && world.scopeBlockIsLast(), 30000);
        }
        if (!inRepository)
            QVERIFY(world.readFile(world.setup.paths().globalConfigPath()).contains("helper = store\n"));

        const QString git = world.gitProgram();
        const QStringList inside { QStringLiteral("-C"), repository, QStringLiteral("credential") };
        const ProcessRun fill = awaitTask(
            runChildProcess(world.kit.processContext(), git, inside + QStringList { QStringLiteral("fill") },
                std::chrono::seconds(60), fillRequest(QStringLiteral("git.example.test"))),
            std::chrono::seconds(90));
        QVERIFY2(fill.exitCode == 0, fill.standardError.constData());
        QVERIFY(fill.standardOutput.contains("password=" + secret.toUtf8() + "\n"));
        const ProcessRun approve = awaitTask(
            runChildProcess(world.kit.processContext(), git, inside + QStringList { QStringLiteral("approve") },
                std::chrono::seconds(60), fill.standardOutput + "\n"),
            std::chrono::seconds(90));
        QVERIFY2(approve.exitCode == 0, approve.standardError.constData());
        if (!inRepository) {
            const GitTestWorld::GitResult own
                = world.runGit(inside.mid(0, 2) + QStringList { QStringLiteral("credential"), QStringLiteral("fill") },
                    QString(), fillRequest(QStringLiteral("git.example.test")));
            QCOMPARE(own.exitCode, 0);
            world.runGit(inside + QStringList { QStringLiteral("approve") }, QString(), own.standardOutput + "\n");
        }

        QCOMPARE(world.filesHolding(secret.toUtf8()), QStringList());
        QVERIFY(!QFile::exists(world.kit.home() + QStringLiteral("/.git-credentials")));
    }

    // A terminal the app starts carries the helper in git's environment
    // configuration after the user's own entries: git in it, anywhere, hands
    // the token to no helper the user adds meanwhile; the helpers of other
    // hosts stay the user's. The entries name the URL the credential is
    // for (https) also where the server's web origin names http.
    void aTerminalStartedByTheAppCarriesTheHelper_data()
    {
        QTest::addColumn<QString>("webOrigin");
        QTest::newRow("https origin") << "https://git.example.test";
        QTest::newRow("http origin") << "http://git.example.test/";
    }
    void aTerminalStartedByTheAppCarriesTheHelper()
    {
        QFETCH(QString, webOrigin);
        GitTestWorld world(keychain());
        world.serveGitServer(webOrigin, world.server.url(QStringLiteral("/api/v4")).toString());
        awaitTask(world.token.storeGitAccessTokenLocally(secret, QStringLiteral("dev@example.test")));
        world.kit.setEnvironmentValue(QStringLiteral("GIT_CONFIG_COUNT"), QStringLiteral("1"));
        world.kit.setEnvironmentValue(QStringLiteral("GIT_CONFIG_KEY_0"), QStringLiteral("core.pager"));
        world.kit.setEnvironmentValue(QStringLiteral("GIT_CONFIG_VALUE_0"), QStringLiteral("cat"));
        const std::unique_ptr<WorkspaceGitGuard> guard = world.makeGuard();
        world.kit.addTerminal();
        const QString folder = world.kit.makeFolder(world.kit.home() + QStringLiteral("/outside"));
        const LinuxTerminalLauncher terminal(world.kit.processContext());
        QVERIFY(awaitTask(terminal.openWindow(folder)));

        const QList<corvane::testing::ToolInvocation> opened
            = world.kit.invocations(QStringLiteral("x-terminal-emulator"));
        QCOMPARE(opened.size(), 1);
        const QHash<QString, QString>& recorded = opened.first().environment;
        const QString key = QStringLiteral("credential.https://git.example.test.helper");
        QCOMPARE(recorded.value(QStringLiteral("GIT_CONFIG_COUNT")), QStringLiteral("3"));
        QCOMPARE(recorded.value(QStringLiteral("GIT_CONFIG_KEY_0")), QStringLiteral("core.pager"));
        QCOMPARE(recorded.value(QStringLiteral("GIT_CONFIG_KEY_1")), key);
        QCOMPARE(recorded.value(QStringLiteral("GIT_CONFIG_VALUE_1")), QString());
        QVERIFY(recorded.contains(QStringLiteral("GIT_CONFIG_VALUE_1")));
        QCOMPARE(recorded.value(QStringLiteral("GIT_CONFIG_KEY_2")), key);
        QCOMPARE(recorded.value(QStringLiteral("GIT_CONFIG_VALUE_2")), world.setup.credentialHelperValue());

        // git in that terminal, after the user added the plain-text helper.
        world.runGit({ QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("credential.helper"),
            QStringLiteral("store") });
        QProcessEnvironment environment;
        for (auto it = recorded.cbegin(); it != recorded.cend(); ++it)
            environment.insert(it.key(), it.value());
        environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
        const auto runGit = [&](const QString& operation, const QByteArray& input) {
            QProcess process;
            process.setProcessEnvironment(environment);
            process.setWorkingDirectory(folder);
            process.start(
                QStandardPaths::findExecutable(QStringLiteral("git")), { QStringLiteral("credential"), operation });
            process.write(input);
            process.closeWriteChannel();
            if (!process.waitForFinished(60000))
                qFatal("git did not finish");
            return process.readAllStandardOutput();
        };
        const QByteArray filled = runGit(QStringLiteral("fill"), fillRequest(QStringLiteral("git.example.test")));
        QVERIFY(filled.contains("password=" + secret.toUtf8() + "\n"));
        runGit(QStringLiteral("approve"), filled + "\n");
        QCOMPARE(world.filesHolding(secret.toUtf8()), QStringList());
        // Another host's credential still goes to the user's helper.
        runGit(
            QStringLiteral("approve"), "protocol=https\nhost=other.example.test\nusername=u\npassword=other-pass\n\n");
        QVERIFY(world.readFile(world.kit.home() + QStringLiteral("/.git-credentials")).contains("other-pass"));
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
            = awaitTask(runChildProcess(world.kit.processContext(), world.gitProgram(),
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
