// Git for the workspace root only: the scope block in ~/.gitconfig (checked
// through Git's own includeIf), the workspace configuration written by the
// identity session, the removal of the app's old global values, and the
// automatic set-up.

#include "git_test_world.h"
#include "support/await_task.h"
#include "support/test_environment.h"
#include "workspace/service/workspace_service_harness.h"

#include "core/app_exception.h"
#include "core/build_settings.h"
#include "core/qb_logger.h"
#include "workspace/git/git_config_file.h"
#include "workspace/git/git_identity_configurator.h"
#include "workspace/git/git_scope_block.h"
#include "workspace/git/workspace_git_guard.h"
#include "workspace/process/child_git_configuration.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/service/native_platform_shell.h"
#include "workspace/tools/developer_tools.h"
#include "workspace/tools/git_tool_inspector.h"

#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <vector>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvane::workspace;
using corvane::testing::awaitTask;
using corvane::testing::GitTestWorld;

namespace {

struct Event {
    QString message;
    DeveloperToolInstallState state;
};

// Reads a session to its end; afterFirst runs once the first event is read.
QCoro::Task<QList<Event>> readEvents(ToolInstallSession session, std::function<void()> afterFirst = {})
{
    QList<Event> events;
    while (const std::optional<ToolInstallProgress> event = co_await session.next()) {
        events.append({ event->message(), event->state() });
        if (events.size() == 1 && afterFirst)
            afterFirst();
    }
    co_return events;
}

QStringList messages(const QList<Event>& events)
{
    QStringList texts;
    for (const Event& event : events)
        texts.append(event.message);
    return texts;
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
}

DeveloperToolStatus gitStatus(bool installed, bool needsAttention)
{
    DeveloperToolStatus::Fields fields;
    fields.name = QStringLiteral("Git");
    fields.executable = QStringLiteral("git");
    fields.installed = installed;
    fields.needsAttention = needsAttention;
    return DeveloperToolStatus(fields);
}

DeveloperToolStatus otherStatus(const QString& id)
{
    DeveloperToolStatus::Fields fields;
    fields.name = id;
    fields.executable = id;
    fields.installed = true;
    return DeveloperToolStatus(fields);
}

// An identity configurator on the world, with the tool seams recorded.
struct Configurator {
    explicit Configurator(GitTestWorld& world)
        : configurator(world.git, world.setup, world.token, world.gitlabConfig,
            { [this](GitIdentity expected) -> QCoro::Task<DeveloperToolStatus> {
                 inspected.append(expected);
                 DeveloperToolStatus::Fields fields = gitStatus(true, false).fields();
                 fields.versionLabel = expected.name() + QStringLiteral(" <") + expected.email() + QLatin1Char('>');
                 co_return DeveloperToolStatus(fields);
             },
                [this](QList<DeveloperToolStatus> tools) -> QCoro::Task<> {
                    persisted.append(tools);
                    co_return;
                } })
    {
    }

    QList<GitIdentity> inspected;
    QList<QList<DeveloperToolStatus>> persisted;
    GitIdentityConfigurator configurator;
};

ino_t fileInode(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The app manages Git in the world (its workspace configuration exists),
// and ~/.gitconfig holds a setting of the user's and the block; its path.
QString manageGitBesideAUserFile(const GitTestWorld& world)
{
    world.setup.ensureConfigDirectory();
    writeFile(world.setup.paths().configPath(), "[user]\n\tname = Dev\n");
    const QString global = world.setup.paths().globalConfigPath();
    writeFile(global, "[user]\n\tname = Someone\n");
    world.syncScope();
    return global;
}

// The scope block the world's set-up writes.
QByteArray scopeBlockOf(const GitTestWorld& world)
{
    return GitScopeBlock::build(WorkspaceGitPaths::normalizeGitdir(world.workspaceRoot),
        WorkspaceGitPaths::normalizeForGitConfig(world.setup.paths().configPath()))
        .toUtf8();
}

// A started guard of the world, with every record logged from its start
// on while it lives.
class LoggedGuard final {
public:
    explicit LoggedGuard(GitTestWorld& world)
        : guard(world.makeGuard())
        , checked(guard.get(), &WorkspaceGitGuard::checked)
    {
        corvane::core::QbLogger::setSinkForTesting(
            [this](const corvane::core::QbLogger::Record& record) { logged.append(record); });
        guard->start();
    }
    ~LoggedGuard() { corvane::core::QbLogger::setSinkForTesting({}); }
    Q_DISABLE_COPY_MOVE(LoggedGuard)

    const std::unique_ptr<WorkspaceGitGuard> guard;
    QSignalSpy checked;
    QList<corvane::core::QbLogger::Record> logged;
};

// The grace the tests' guards give an unfinished last line that may give a
// credential setting the last word (short, so that the rows that wait for
// it stay quick; the writers that pause longer pause 3 s).
constexpr std::chrono::milliseconds grace { 1000 };

const QString noTokenAnswer = QStringLiteral("{\"patName\":\"corvane-test-host\",\"action\":\"unchanged\"}");

} // namespace

class TestWorkspaceGitSetup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replacingTheScopeBlock_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QByteArray begin = GitScopeBlock::beginMarker.toUtf8();
        const QByteArray end = GitScopeBlock::endMarker.toUtf8();
        const QByteArray block = begin + "\nNEW\n" + end;
        QTest::newRow("missing file") << QByteArray() << block + "\n";
        QTest::newRow("white space only") << QByteArray(" \n\t\n") << block + "\n";
        QTest::newRow("settings before") << QByteArray("[user]\n\tname = A\n\n\n")
                                         << "[user]\n\tname = A\n\n" + block + "\n";
        QTest::newRow("END before BEGIN: appended, old markers stay") << end + "\n" + begin + "\n"
                                                                      << end + "\n" + begin + "\n\n" + block + "\n";
        // The block is kept the last section: what the user added after it
        // (a credential helper) comes before it.
        QTest::newRow("block in the middle moves to the end")
            << "[a]\n\tx = 1\n" + begin + "\nOLD\n" + end + "\n[b]\n\ty = 2\n"
            << "[a]\n\tx = 1\n[b]\n\ty = 2\n\n" + block + "\n";
        QTest::newRow("setting added after the block")
            << "[a]\n\tx = 1\n\n" + block + "\n[credential]\n\thelper = store\n"
            << "[a]\n\tx = 1\n[credential]\n\thelper = store\n\n" + block + "\n";
        QTest::newRow("block first") << begin + "\nOLD\n" + end + "\n\n[b]\n"
                                     << "[b]\n\n" + block + "\n";
        QTest::newRow("two blocks") << begin + "\nOLD\n" + end + "\n[b]\n" + begin + "\nOLD2\n" + end + "\n"
                                    << "[b]\n\n" + block + "\n";
        // The blank lines after a block go with it; the user's next line
        // keeps its bytes, its indentation too.
        QTest::newRow("indented lines after the block keep their indentation")
            << "[a]\n\tx = 1\n" + begin + "\nOLD\n" + end + "\n\n\t[b]\n\tk = v\n"
            << "[a]\n\tx = 1\n\t[b]\n\tk = v\n\n" + block + "\n";
        // What git 2.39 leaves of the block after removing the section
        // before it (git counts the comment before the next header as part
        // of the section): recognised by its content and replaced.
        QTest::newRow("block without its opening comment")
            << "[a]\n\tx = 1\n[includeIf \"gitdir:/old root/\"]\n\tpath = /h/.config/corvane/workspace-git.config\n"
                + end + "\n"
            << "[a]\n\tx = 1\n\n" + block + "\n";
        QTest::newRow("a lone END after another section stays") << "[a]\n\tx = 1\n" + end + "\n"
                                                                << "[a]\n\tx = 1\n" + end + "\n\n" + block + "\n";
        QTest::newRow("already in place") << block + "\n" << block + "\n";
        QTest::newRow("already last") << "[a]\n\tx = 1\n\n" + block + "\n"
                                      << "[a]\n\tx = 1\n\n" + block + "\n";
        // Only ASCII white space is trimmed: a Latin-1 "à" (0xE0) and a
        // UTF-8 "à" (C3 A0) at the end keep their bytes.
        QTest::newRow("bytes of other encodings stay")
            << QByteArray("[user]\n\tname = J\xe9r\xf4me \xc3\xa0")
            << QByteArray("[user]\n\tname = J\xe9r\xf4me \xc3\xa0\n\n") + block + "\n";
    }
    void replacingTheScopeBlock()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QByteArray block = GitScopeBlock::beginMarker.toUtf8() + "\nNEW\n" + GitScopeBlock::endMarker.toUtf8();
        QCOMPARE(GitScopeBlock::replace(before, block), after);
    }

    // A sync of an unchanged set-up leaves the file byte for byte and does
    // not write it; a file with text after the block is written once.
    void repeatedSyncsLeaveTheFileAsItWas()
    {
        GitTestWorld world;
        const QString global = world.setup.paths().globalConfigPath();
        writeFile(global, "[user]\n\tname = Someone\n");
        world.syncScope();
        world.runGit({ QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("credential.helper"),
            QStringLiteral("store") });
        QVERIFY(world.readFile(global).endsWith("helper = store\n")); // after the block

        world.syncScope();
        const QByteArray synced = world.readFile(global);
        QVERIFY(synced.endsWith(GitScopeBlock::endMarker.toUtf8() + "\n"));
        QVERIFY(synced.startsWith("[user]\n\tname = Someone\n[credential]\n\thelper = store\n\n# BEGIN"));
        const ino_t inode = fileInode(global);
        for (int sync = 0; sync < 4; ++sync) {
            world.syncScope();
            QCOMPARE(world.readFile(global), synced);
            QCOMPARE(fileInode(global), inode);
        }

        // git's removal of the section before the block takes the block's
        // opening comment with it; the next sync leaves one include, in a
        // whole block.
        for (int removal = 0; removal < 2; ++removal) {
            const QString section = removal == 0 ? QStringLiteral("credential") : QStringLiteral("user");
            QCOMPARE(world
                         .runGit({ QStringLiteral("config"), QStringLiteral("--global"),
                             QStringLiteral("--remove-section"), section })
                         .exitCode,
                0);
            QVERIFY(!world.readFile(global).contains(GitScopeBlock::beginMarker.toUtf8()));
            world.syncScope();
            const QByteArray text = world.readFile(global);
            QCOMPARE(text.count("[includeIf"), 1);
            QVERIFY(world.scopeBlockIsLast());
        }
        QCOMPARE(world.readFile(global), scopeBlockOf(world) + "\n");
    }

    void plainPathsAreWrittenAsTheyStand()
    {
        QCOMPARE(
            GitScopeBlock::build(QStringLiteral("/ws/"), QStringLiteral("/h/.config/corvane/workspace-git.config")),
            QStringLiteral("# BEGIN corvane workspace git scope\n[includeIf \"gitdir:/ws/\"]\n"
                           "\tpath = /h/.config/corvane/workspace-git.config\n# END corvane workspace git scope"));
        QCOMPARE(WorkspaceGitPaths::normalizeGitdir(QStringLiteral("/ws")), QStringLiteral("/ws/"));
        QCOMPARE(WorkspaceGitPaths::normalizeGitdir(QStringLiteral("/ws/")), QStringLiteral("/ws/"));
        QCOMPARE(WorkspaceGitPaths::normalizeForGitConfig(QStringLiteral("rel")), QDir::currentPath() + "/rel");
    }

    // Git reads the block back: the workspace configuration applies inside
    // the root and nowhere else, also to a neighbour whose name a glob in
    // the root would match.
    void scopeAppliesBelowTheRootOnly_data()
    {
        QTest::addColumn<QString>("rootName");
        QTest::addColumn<QString>("neighbourName");
        QTest::newRow("space") << "work space"
                               << "work spaceX";
        QTest::newRow("quotes") << "it's \"quoted\""
                                << "it's \"quoted\"X";
        QTest::newRow("comment characters") << "a#b;c"
                                            << "a#b;cX";
        QTest::newRow("glob star") << "star*dir"
                                   << "starXdir";
        QTest::newRow("glob question mark and bracket") << "q?[ab]"
                                                        << "qXa";
        QTest::newRow("trailing blank") << "blank "
                                        << "blankX";
    }
    void scopeAppliesBelowTheRootOnly()
    {
        QFETCH(QString, rootName);
        QFETCH(QString, neighbourName);
        GitTestWorld world;
        world.workspaceRoot = world.kit.home() + QStringLiteral("/") + rootName;
        const QString inside = world.workspaceRoot + QStringLiteral("/org/project/app");
        const QString outside = world.kit.home() + QStringLiteral("/") + neighbourName + QStringLiteral("/app");
        world.makeRepository(inside);
        world.makeRepository(outside);
        // The configuration folder itself carries a quote and a comment sign.
        world.kit.setEnvironmentValue(QStringLiteral("HOME"), world.kit.home() + QStringLiteral("/h'o#me"));
        QDir().mkpath(world.kit.home() + QStringLiteral("/h'o#me"));

        const QString config = world.setup.paths().configPath();
        world.setup.ensureConfigDirectory();
        awaitTask(world.git.setFileValue(
            world.gitProgram(), config, QStringLiteral("user.name"), QStringLiteral("Workspace Name")));
        world.syncScope();

        const auto name = [&world](const QString& repository) {
            return world.runGit(
                { QStringLiteral("-C"), repository, QStringLiteral("config"), QStringLiteral("user.name") });
        };
        QCOMPARE(name(inside).output(), QStringLiteral("Workspace Name"));
        QCOMPARE(name(outside).exitCode, 1);
        QCOMPARE(name(outside).output(), QString());
        // A second sync leaves the file as it was.
        const QByteArray first = world.readFile(world.setup.paths().globalConfigPath());
        world.syncScope();
        QCOMPARE(world.readFile(world.setup.paths().globalConfigPath()), first);
    }

    void syncKeepsTheUsersFile()
    {
        GitTestWorld world;
        const QString global = world.setup.paths().globalConfigPath();

        // Missing: created with its folder, holding only the block.
        world.kit.setEnvironmentValue(QStringLiteral("HOME"), world.kit.home() + QStringLiteral("/new/home"));
        world.syncScope();
        const QByteArray created = world.readFile(world.setup.paths().globalConfigPath());
        QVERIFY(created.startsWith(GitScopeBlock::beginMarker.toUtf8()));
        QVERIFY(created.endsWith(GitScopeBlock::endMarker.toUtf8() + "\n"));
        world.kit.setEnvironmentValue(QStringLiteral("HOME"), world.kit.home());

        // A link (a dotfiles folder) stays a link; its target is updated.
        const QString target = world.kit.home() + QStringLiteral("/dotfiles/gitconfig");
        writeFile(target, "[user]\n\tname = Someone\n");
        QVERIFY(QFile::link(target, global));
        world.syncScope();
        QVERIFY(QFileInfo(global).isSymLink());
        QVERIFY(world.readFile(target).startsWith("[user]\n\tname = Someone\n\n# BEGIN"));

        // Unreadable (here: a folder in its place): an error, nothing written.
        QFile::remove(global);
        QVERIFY(QDir().mkpath(global));
        bool raised = false;
        try {
            world.syncScope();
        } catch (const corvane::core::AppException&) {
            raised = true;
        }
        QVERIFY(raised);
        QVERIFY(QFileInfo(global).isDir());
    }

    void rootWithALineBreakIsRefused()
    {
        GitTestWorld world;
        writeFile(world.setup.paths().globalConfigPath(), "[core]\n\teditor = vim\n");
        world.workspaceRoot = world.kit.home() + QStringLiteral("/evil\n[core]\n\tfsmonitor = touch pwned");
        bool raised = false;
        try {
            world.syncScope();
        } catch (const corvane::core::AppException& error) {
            raised = error.message().contains(QStringLiteral("Zeilenumbruch"));
        }
        QVERIFY(raised);
        QCOMPARE(world.readFile(world.setup.paths().globalConfigPath()), QByteArray("[core]\n\teditor = vim\n"));
    }

    void identitySessionWritesTheWorkspaceConfiguration()
    {
        GitTestWorld world;
        world.backend.postAnswers.insert(GitAccessToken::ensureNativeAppPath, { 200, noTokenAnswer.toUtf8() });
        Configurator configurator(world);
        const QList<Event> events = awaitTask(readEvents(configurator.configurator.configureGitIdentitySession(
            QStringLiteral("dev@example.test"), QStringLiteral("dev@example.test"), QStringLiteral("Dev Example"))));

        QCOMPARE(messages(events),
            QStringList({ QStringLiteral("Erstelle Konfigurationsverzeichnis…"),
                QStringLiteral("Setze user.name=Dev Example"), QStringLiteral("Setze user.email=dev@example.test"),
                QStringLiteral("Setze credential.helper für Workspace…"),
                QStringLiteral("Setze pull.rebase=false für git.example.test…"),
                QStringLiteral("Richte Git Pre-Commit Hook ein…"), QStringLiteral("GitLab Token wird vorbereitet…"),
                QStringLiteral("Kein Git-Token lokal verfügbar – Credentials werden übersprungen."),
                QStringLiteral("Aktualisiere Workspace-Scope in ~/.gitconfig…"),
                QStringLiteral("Entferne alte globale Corvane-Git-Einstellungen…"),
                QStringLiteral("Git-Konfiguration abgeschlossen.") }));
        QCOMPARE(events.last().state, DeveloperToolInstallState::success);
        for (qsizetype i = 0; i + 1 < events.size(); ++i)
            QCOMPARE(events.at(i).state, DeveloperToolInstallState::running);

        const QString config = world.setup.paths().configPath();
        const auto values = [&](const QString& key) {
            return world
                .runGit(
                    { QStringLiteral("config"), QStringLiteral("--file"), config, QStringLiteral("--get-all"), key })
                .output();
        };
        QCOMPARE(values(QStringLiteral("user.name")), QStringLiteral("Dev Example"));
        QCOMPARE(values(QStringLiteral("user.email")), QStringLiteral("dev@example.test"));
        QCOMPARE(values(QStringLiteral("pull.rebase")), QStringLiteral("false"));
        // An empty entry first: helpers of the global configuration never
        // see the token; then the helper program by its absolute path.
        const GitTestWorld::GitResult helpers = world.runGit({ QStringLiteral("config"), QStringLiteral("--file"),
            config, QStringLiteral("--get-all"), QStringLiteral("credential.helper") });
        QCOMPARE(QString::fromUtf8(helpers.standardOutput),
            QStringLiteral("\n!'") + GitTestWorld::helperProgram() + QStringLiteral("'\n"));
        QCOMPARE(values(QStringLiteral("core.hooksPath")), world.setup.paths().hooksDirectory());
        QCOMPARE(QString::fromUtf8(world.readFile(world.setup.paths().preCommitHookPath())),
            WorkspaceGitSetup::preCommitHook);
        QVERIFY(QFileInfo(world.setup.paths().preCommitHookPath()).isExecutable());
        QVERIFY(world.readFile(world.setup.paths().globalConfigPath())
                    .contains("gitdir:" + world.workspaceRoot.toUtf8() + "/"));
        // The backend learnt there is no local token.
        QCOMPARE(world.backend.posts.size(), 1);
        QCOMPARE(
            world.backend.posts.first().second, QByteArray("{\"hostname\":\"test-host\",\"hasLocalToken\":false}"));

        // loadGitIdentity reads the workspace file.
        QCOMPARE(awaitTask(world.setup.loadGitIdentity()).name(), QStringLiteral("Dev Example"));
        QCOMPARE(awaitTask(world.setup.loadGitIdentity()).email(), QStringLiteral("dev@example.test"));
    }

    void identitySessionFailures_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("lastRunning"); // the last running event before the failure; "" for none
        QTest::addColumn<QString>("failure");
        QTest::newRow("no git") << "no git"
                                << ""
                                << "Git wurde nicht gefunden.";
        QTest::newRow("git config fails") << "failing git"
                                          << "Setze user.name=Dev"
                                          << "error: could not lock config file";
        QTest::newRow("backend refuses") << "backend 403"
                                         << "GitLab Token wird vorbereitet…"
                                         << "Kein Zugriff.";
        QTest::newRow("backend without message") << "backend 500"
                                                 << "GitLab Token wird vorbereitet…"
                                                 << "GitLab Token konnte nicht vorbereitet werden (HTTP 500).";
    }
    void identitySessionFailures()
    {
        QFETCH(QString, situation);
        QFETCH(QString, lastRunning);
        QFETCH(QString, failure);
        GitTestWorld world;
        if (situation == QLatin1String("no git"))
            world.removeGit();
        if (situation == QLatin1String("failing git")) {
            const QByteArray failing = "#!/bin/bash\necho 'error: could not lock config file' >&2\nexit 255\n";
            world.kit.makeFile(QStringLiteral("/usr/bin/git"), failing, true);
        }
        world.backend.postAnswers.insert(GitAccessToken::ensureNativeAppPath,
            situation == QLatin1String("backend 500")
                ? corvane::session::BackendAnswer { 500, {} }
                : corvane::session::BackendAnswer { 403, "{\"message\":\"Kein Zugriff.\"}" });
        Configurator configurator(world);
        const QList<Event> events = awaitTask(readEvents(configurator.configurator.configureGitIdentitySession(
            QStringLiteral("dev@example.test"), QString(), QStringLiteral("Dev"))));
        QCOMPARE(events.last().state, DeveloperToolInstallState::failure);
        QCOMPARE(events.last().message, failure);
        if (lastRunning.isEmpty())
            QCOMPARE(events.size(), 1);
        else
            QCOMPARE(events.at(events.size() - 2).message, lastRunning);
    }

    void cancelMidwayEndsWithTheCancelledEvent()
    {
        GitTestWorld world;
        world.backend.postAnswers.insert(
            GitAccessToken::ensureNativeAppPath, { 403, "{\"message\":\"Kein Zugriff.\"}" });
        Configurator configurator(world);
        const ToolInstallSession session = configurator.configurator.configureGitIdentitySession(
            QStringLiteral("dev@example.test"), QString(), QStringLiteral("Dev"));
        const QList<Event> events = awaitTask(readEvents(session, [session] {
            session.cancel();
            session.cancel(); // acts once
        }));
        // The steps under way run on and their events still come; no
        // failure (the backend refused) and no success follows the cancel.
        qsizetype cancelledAt = -1;
        for (qsizetype i = 0; i < events.size(); ++i) {
            if (events.at(i).state == DeveloperToolInstallState::cancelled) {
                QCOMPARE(cancelledAt, -1);
                cancelledAt = i;
                QCOMPARE(events.at(i).message, QStringLiteral("Konfiguration abgebrochen."));
            } else {
                QCOMPARE(events.at(i).state, DeveloperToolInstallState::running);
            }
        }
        QVERIFY(cancelledAt >= 1);
        QCOMPARE(events.first().message, QStringLiteral("Erstelle Konfigurationsverzeichnis…"));
        QCOMPARE(events.last().message, QStringLiteral("GitLab Token wird vorbereitet…"));
    }

    // Only the global values an earlier version set go, and only when its
    // plain-text store helper is there.
    void legacyGlobalValues_data()
    {
        QTest::addColumn<QString>("helper"); // "legacy", "other" or "" (absent)
        QTest::addColumn<QString>("globalName");
        QTest::addColumn<bool>("nameRemoved");
        QTest::addColumn<bool>("helperRemoved");
        QTest::addColumn<bool>("usernameRemoved");
        QTest::newRow("app's helper, same name") << "legacy"
                                                 << "Dev" << true << true << true;
        QTest::newRow("app's helper, other name") << "legacy"
                                                  << "Someone" << false << true << true;
        QTest::newRow("other helper") << "other"
                                      << "Dev" << false << false << false;
        QTest::newRow("no helper") << ""
                                   << "Dev" << false << false << false;
        // Several helpers: exactly the app's old one goes, the others stay.
        QTest::newRow("app's helper among two") << "legacy,osxkeychain"
                                                << "Dev" << true << true << true;
        QTest::newRow("app's helper among three") << "cache,legacy,osxkeychain"
                                                  << "Dev" << true << true << true;
    }
    void legacyGlobalValues()
    {
        QFETCH(QString, helper);
        QFETCH(QString, globalName);
        QFETCH(bool, nameRemoved);
        QFETCH(bool, helperRemoved);
        QFETCH(bool, usernameRemoved);
        GitTestWorld world;
        const auto setGlobal = [&world](const QString& key, const QString& value) {
            world.runGit({ QStringLiteral("config"), QStringLiteral("--global"), key, value });
        };
        const QString usernameKey = QStringLiteral("credential.https://git.example.test.username");
        QStringList otherHelpers;
        for (const QString& value : helper.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const bool legacy = value == QLatin1String("legacy");
            if (!legacy)
                otherHelpers.append(value == QLatin1String("other") ? QStringLiteral("osxkeychain") : value);
            world.runGit({ QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--add"),
                QStringLiteral("credential.helper"),
                legacy ? world.setup.legacyCredentialHelperValue() : otherHelpers.constLast() });
        }
        setGlobal(QStringLiteral("user.name"), globalName);
        setGlobal(QStringLiteral("user.email"), QStringLiteral("dev@example.test"));
        setGlobal(usernameKey, QStringLiteral("dev@example.test"));

        const WorkspaceGitSetup::WrittenIdentity written { QStringLiteral("Dev"), QStringLiteral("dev@example.test"),
            QStringLiteral("dev@example.test"), QStringLiteral("https://git.example.test//") };
        awaitTask(world.setup.removeLegacyGlobalGitIdentity(world.gitProgram(), written));

        const auto present = [&world](const QString& key) {
            return world.runGit({ QStringLiteral("config"), QStringLiteral("--global"), key }).exitCode == 0;
        };
        QCOMPARE(present(QStringLiteral("user.name")), !nameRemoved);
        QCOMPARE(present(QStringLiteral("user.email")), !helperRemoved);
        QCOMPARE(present(usernameKey), !usernameRemoved);
        const GitTestWorld::GitResult helpers = world.runGit({ QStringLiteral("config"), QStringLiteral("--global"),
            QStringLiteral("--get-all"), QStringLiteral("credential.helper") });
        QStringList expected = otherHelpers;
        if (!helperRemoved && helper.contains(QLatin1String("legacy")))
            expected.prepend(world.setup.legacyCredentialHelperValue());
        QCOMPARE(helpers.output().split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    }

    // A moved helper program (a new install folder or build) is named anew
    // at the next start; a workspace without a helper, or with the old
    // plain-text one, is left as it is.
    void theHelperPathIsRefreshedAtStart_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("moved program") << QStringList { QString(),
            QStringLiteral("!'/old/place/corvane-git-credential'") }
                                       << true;
        QTest::newRow("moved program, no empty entry")
            << QStringList { QStringLiteral("!'/old/place/corvane-git-credential'") } << true;
        QTest::newRow("no helper") << QStringList() << false;
        QTest::newRow("current") << QStringList { QString(), QStringLiteral("<current>") } << false;
        QTest::newRow("old plain-text store") << QStringList { QStringLiteral("<legacy>") } << false;
    }
    void theHelperPathIsRefreshedAtStart()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, refreshed);
        GitTestWorld world;
        world.setup.ensureConfigDirectory();
        const QString config = world.setup.paths().configPath();
        writeFile(config, "[user]\n\tname = Dev\n");
        before.replaceInStrings(QStringLiteral("<current>"), world.setup.credentialHelperValue());
        before.replaceInStrings(QStringLiteral("<legacy>"), world.setup.legacyCredentialHelperValue());
        for (const QString& value : before)
            world.runGit({ QStringLiteral("config"), QStringLiteral("--file"), config, QStringLiteral("--add"),
                QStringLiteral("credential.helper"), value });

        awaitTask(world.setup.ensureWorkspaceGitHooksConfigured());

        const GitTestWorld::GitResult helpers = world.runGit({ QStringLiteral("config"), QStringLiteral("--file"),
            config, QStringLiteral("--get-all"), QStringLiteral("credential.helper") });
        const QStringList after = QString::fromUtf8(helpers.standardOutput).split(QLatin1Char('\n'));
        // Not a conditional between a braced list and a named list: GCC 12
        // at -O2 takes its copy for a pointer into the temporary
        // (-Wdangling-pointer).
        QStringList expected = before;
        if (refreshed)
            expected = QStringList { QString(), world.setup.credentialHelperValue() };
        QCOMPARE(after.mid(0, after.size() - 1), expected);
    }

    void identityIsReadFromTheWorkspaceFileOnly()
    {
        GitTestWorld world;
        world.runGit({ QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("user.name"),
            QStringLiteral("Global") });
        QCOMPARE(awaitTask(world.setup.loadGitIdentity()).name(), QString());

        world.setup.ensureConfigDirectory();
        const QString config = world.setup.paths().configPath();
        world.runGit({ QStringLiteral("config"), QStringLiteral("--file"), config, QStringLiteral("user.name"),
            QStringLiteral("  Spaced  ") });
        const GitIdentity identity = awaitTask(world.setup.loadGitIdentity());
        QCOMPARE(identity.name(), QStringLiteral("Spaced"));
        QCOMPARE(identity.email(), QString());

        world.removeGit();
        QCOMPARE(awaitTask(world.setup.loadGitIdentity()).name(), QString());
    }

    void automaticSetUp_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("needsAttention");
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("backendStatus");
        QTest::addColumn<bool>("configured");
        QTest::newRow("needs attention") << true << true << "dev@example.test" << 200 << true;
        QTest::newRow("blank e-mail") << true << true << "  " << 200 << false;
        QTest::newRow("no attention needed") << true << false << "dev@example.test" << 200 << false;
        QTest::newRow("not installed") << false << true << "dev@example.test" << 200 << false;
        QTest::newRow("session fails") << true << true << "dev@example.test" << 403 << false;
    }
    void automaticSetUp()
    {
        QFETCH(bool, installed);
        QFETCH(bool, needsAttention);
        QFETCH(QString, email);
        QFETCH(int, backendStatus);
        QFETCH(bool, configured);
        GitTestWorld world;
        world.backend.postAnswers.insert(GitAccessToken::ensureNativeAppPath,
            { backendStatus, backendStatus == 200 ? noTokenAnswer.toUtf8() : QByteArray("{\"message\":\"nein\"}") });
        Configurator configurator(world);
        const QList<DeveloperToolStatus> tools = { otherStatus(QStringLiteral("brew")),
            gitStatus(installed, needsAttention), otherStatus(QStringLiteral("cv")) };

        const QList<DeveloperToolStatus> result = awaitTask(
            configurator.configurator.autoConfigureGitIfNeeded(email, QString(), QStringLiteral(" Dev "), tools));

        QCOMPARE(result.size(), 3);
        QCOMPARE(result.at(0).executable(), QStringLiteral("brew"));
        QCOMPARE(result.at(2).executable(), QStringLiteral("cv"));
        if (!configured) {
            QCOMPARE(result.at(1).needsAttention(), needsAttention);
            QVERIFY(configurator.persisted.isEmpty());
            QVERIFY(configurator.inspected.isEmpty());
            if (email.trimmed().isEmpty() || !needsAttention || !installed)
                QCOMPARE(world.recordedGitArguments(), QStringList({ QString() })); // no git ran
            return;
        }
        QCOMPARE(configurator.inspected.size(), 1);
        QCOMPARE(configurator.inspected.first().name(), QStringLiteral("Dev"));
        QCOMPARE(result.at(1).versionLabel(), QStringLiteral("Dev <dev@example.test>"));
        QCOMPARE(configurator.persisted.size(), 1);
        QCOMPARE(configurator.persisted.first().at(1).versionLabel(), QStringLiteral("Dev <dev@example.test>"));
    }

    // The service: a Git configuration it cannot update does not stop the
    // start-up; a new workspace root moves the scope.
    void serviceStartsDespiteABrokenGlobalConfiguration()
    {
        corvane::testing::WorkspaceServiceHarness harness;
        const QString home = harness.fixture.home();
        writeFile(home + QStringLiteral("/.config/corvane/workspace-git.config"), "[user]\n\tname = Dev\n");
        QVERIFY(QDir().mkpath(home + QStringLiteral("/.gitconfig"))); // unreadable as a file
        QStringList logged;
        corvane::core::QbLogger::setSinkForTesting(
            [&logged](const corvane::core::QbLogger::Record& record) { logged.append(record.message); });
        awaitTask(harness.service->initialize());
        corvane::core::QbLogger::setSinkForTesting({});
        QVERIFY(logged.contains(
            QStringLiteral("[DeveloperWorkspace] Workspace Git hooks could not be configured at start-up")));

        QDir(home + QStringLiteral("/.gitconfig")).removeRecursively();
        const QString root = harness.fixture.path(QStringLiteral("projects"));
        QVERIFY(awaitTask(harness.service->setWorkspaceRoot(root)));
        QFile global(home + QStringLiteral("/.gitconfig"));
        QVERIFY(global.open(QIODevice::ReadOnly));
        QVERIFY(global.readAll().contains("[includeIf \"gitdir:" + root.toUtf8() + "/\"]"));
    }

    // The app's own terminal (the service's desktop shell) carries the
    // helper for the Git server once the app manages Git here, for the URL
    // the app clones from and keeps the credential for: https, the server's
    // host and port, whatever scheme the server's web origin names, also
    // before the served settings are loaded (the build's address then).
    void theServicesTerminalCarriesTheHelper_data()
    {
        QTest::addColumn<QString>("webOrigin");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("scope");
        QTest::newRow("https") << "https://git.acme.test/" << true << "https://git.acme.test";
        QTest::newRow("an http origin: cloned over https")
            << "http://git.acme.test/" << true << "https://git.acme.test";
        QTest::newRow("an http origin with a port")
            << "http://git.acme.test:8080" << true << "https://git.acme.test:8080";
        QTest::newRow("the build's http address, before the settings are loaded")
            << "http://git.acme.test" << false << "https://git.acme.test";
    }
    void theServicesTerminalCarriesTheHelper()
    {
        QFETCH(QString, webOrigin);
        QFETCH(bool, loaded);
        QFETCH(QString, scope);
        corvane::core::BuildSettings::overrideForTesting(corvane::core::BuildSettings::compiled().set(
            corvane::core::BuildSettings::gitApiBaseUrl, webOrigin + QStringLiteral("/api/v4")));
        const auto restore = qScopeGuard([] { corvane::core::BuildSettings::overrideForTesting(std::nullopt); });
        corvane::testing::WorkspaceServiceHarness harness(false, ProcessContext::Platform::otherUnix);
        harness.fixture.writeTool(
            QStringLiteral("x-terminal-emulator"), QStringLiteral("env > \"$FAKE_LOG/terminal.env\""));
        harness.server.reply("GET", QStringLiteral("/auth/gitlab/config"),
            corvane::net::HttpResponse::json(200,
                QJsonDocument(QJsonObject { { QStringLiteral("webOrigin"), webOrigin },
                    { QStringLiteral("apiBaseUrl"), webOrigin + QStringLiteral("/api/v4") } })));
        awaitTask(harness.service->initialize());
        if (loaded)
            awaitTask(harness.service->ensureGitlabPublicConfigLoaded());
        const auto terminalEnvironment = [&harness] {
            QFile::remove(harness.fixture.logFolder() + QStringLiteral("/terminal.env"));
            [&harness] {
                QVERIFY(awaitTask(harness.service->platformShell().openPathInTerminal(harness.fixture.home())));
            }();
            QFile file(harness.fixture.logFolder() + QStringLiteral("/terminal.env"));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        // Not yet: the app has not set Git up here.
        QVERIFY(!terminalEnvironment().contains(QStringLiteral("GIT_CONFIG_COUNT")));

        writeFile(
            harness.fixture.home() + QStringLiteral("/.config/corvane/workspace-git.config"), "[user]\n\tname = Dev\n");
        const QString environment = terminalEnvironment();
        const QString key = QStringLiteral("credential.%1.helper").arg(scope);
        QVERIFY2(environment.contains(QStringLiteral("\nGIT_CONFIG_COUNT=2\n")), qPrintable(environment));
        QVERIFY2(environment.contains(QStringLiteral("\nGIT_CONFIG_KEY_0=") + key + "\n"), qPrintable(environment));
        QVERIFY(environment.contains(QStringLiteral("\nGIT_CONFIG_VALUE_0=\n")));
        QVERIFY(environment.contains(QStringLiteral("\nGIT_CONFIG_KEY_1=") + key + "\n"));
        QVERIFY(environment.contains(
            QStringLiteral("\nGIT_CONFIG_VALUE_1=") + harness.service->gitSetup().credentialHelperValue() + "\n"));
    }

    // The tool inspection reads the identity the Git set-up keeps.
    void inspectionReadsTheWorkspaceIdentity()
    {
        corvane::testing::WorkspaceServiceHarness harness;
        writeFile(harness.fixture.home() + QStringLiteral("/.config/corvane/workspace-git.config"),
            "[user]\n\tname = Dev Example\n\temail = dev@example.test\n");
        const DeveloperToolStatus git = awaitTask(harness.service->developerTools().gitInspector().inspect(
            GitIdentity(QStringLiteral("Dev Example"), QStringLiteral("DEV@example.test"))));
        QVERIFY(git.installed());
        QCOMPARE(git.versionLabel(), QStringLiteral("Dev Example <dev@example.test>"));
        QVERIFY(!git.needsAttention());
    }

    // What every child of the app gets: the user's own entries stay first,
    // git reads the result (checked with the real git), and no plain-text
    // helper the parent names, in its entries or in GIT_CONFIG_PARAMETERS
    // (which git reads after them), receives the Git server's credential.
    void childGitConfigurationIsAppended_data()
    {
        QTest::addColumn<QStringList>("before"); // name=value
        QTest::addColumn<int>("firstNumber"); // -1: left as it is
        QTest::newRow("none before") << QStringList() << 0;
        QTest::newRow("the user's entries stay first") << QStringList { "GIT_CONFIG_COUNT=2",
            "GIT_CONFIG_KEY_0=core.pager", "GIT_CONFIG_VALUE_0=cat", "GIT_CONFIG_KEY_1=credential.helper",
            "GIT_CONFIG_VALUE_1=store" } << 2;
        QTest::newRow("stale entries after the count") << QStringList { "GIT_CONFIG_COUNT=1",
            "GIT_CONFIG_KEY_0=core.pager", "GIT_CONFIG_VALUE_0=cat", "GIT_CONFIG_KEY_1=credential.helper",
            "GIT_CONFIG_VALUE_1=store" } << 1;
        QTest::newRow("an empty count reads as none") << QStringList { "GIT_CONFIG_COUNT=" } << 0;
        QTest::newRow("a count git refuses") << QStringList { "GIT_CONFIG_COUNT=two" } << -1;
        QTest::newRow("GIT_CONFIG_PARAMETERS names a helper")
            << QStringList { "GIT_CONFIG_PARAMETERS='core.pager'='cat' 'credential.helper'='store'" } << 0;
        QTest::newRow("GIT_CONFIG_PARAMETERS names one for the server's URL") << QStringList {
            "GIT_CONFIG_PARAMETERS='core.pager=cat' 'credential.https://git.example.test.helper'='store'"
        } << 0;
        QTest::newRow("both") << QStringList { "GIT_CONFIG_COUNT=1", "GIT_CONFIG_KEY_0=credential.helper",
            "GIT_CONFIG_VALUE_0=store", "GIT_CONFIG_PARAMETERS='core.pager'='cat' 'credential.helper'='store'" }
                              << 1;
        QTest::newRow("an empty GIT_CONFIG_PARAMETERS") << QStringList { "GIT_CONFIG_PARAMETERS=" } << 0;
    }
    void childGitConfigurationIsAppended()
    {
        QFETCH(QStringList, before);
        QFETCH(int, firstNumber);
        GitTestWorld world;
        QProcessEnvironment environment = world.kit.environment();
        for (const QString& pair : before)
            environment.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        const QProcessEnvironment original = environment;
        const QString key = QStringLiteral("credential.https://git.example.test.helper");
        // A helper that answers nothing, with a quote and a blank in it as
        // the app's own value has.
        const QString helper = QStringLiteral("!'true' \"it's\"");
        ChildGitConfiguration::appendTo(environment, { { key, QString() }, { key, helper } });

        if (firstNumber < 0) {
            QCOMPARE(environment, original);
            return;
        }
        QCOMPARE(environment.value(QStringLiteral("GIT_CONFIG_COUNT")), QString::number(firstNumber + 2));
        for (int number = 0; number < firstNumber; ++number)
            QCOMPARE(environment.value(QStringLiteral("GIT_CONFIG_KEY_%1").arg(number)),
                original.value(QStringLiteral("GIT_CONFIG_KEY_%1").arg(number)));
        QCOMPARE(environment.contains(QStringLiteral("GIT_CONFIG_PARAMETERS")),
            original.contains(QStringLiteral("GIT_CONFIG_PARAMETERS")));
        const auto git = [&](const QStringList& arguments, const QByteArray& input = {}) {
            return world.runGit(arguments, QString(), input, environment).standardOutput;
        };
        QVERIFY(git({ QStringLiteral("config"), QStringLiteral("--get-all"), key })
                    .endsWith("\n" + helper.toUtf8() + "\n"));
        if (before.join(QLatin1Char(' ')).contains(QStringLiteral("core.pager")))
            QCOMPARE(git({ QStringLiteral("config"), QStringLiteral("core.pager") }), QByteArray("cat\n"));
        // An authenticated fetch's last credential step: the plain-text
        // store never sees the credential.
        git({ QStringLiteral("credential"), QStringLiteral("approve") },
            "protocol=https\nhost=git.example.test\nusername=dev\npassword=the-token\n\n");
        QVERIFY(!QFile::exists(world.kit.home() + QStringLiteral("/.git-credentials")));
        // The same store for another host still works (the test's check).
        git({ QStringLiteral("-c"), QStringLiteral("credential.helper=store"), QStringLiteral("credential"),
                QStringLiteral("approve") },
            "protocol=https\nhost=other.example.test\nusername=dev\npassword=other-token\n\n");
        QVERIFY(world.readFile(world.kit.home() + QStringLiteral("/.git-credentials")).contains("other-token"));
    }

    // While the app runs, a change that puts text after the block moves the
    // block last again: once per change (the app's own write starts no
    // further one), also after the file was replaced, and through a link,
    // made before the start or while the app runs. The file the app writes,
    // its lock and its watch are git's: through a link whose target goes
    // through ".." after a folder link (git and the kernel take ".." from
    // where the folder link leads), another file at the path that ".."
    // cleaned up as text would name stays untouched (or is never made). A
    // lock that git holds leaves the file to git; its release is a change.
    void theBlockStaysLastWhileTheAppRuns_data()
    {
        QTest::addColumn<QString>("change");
        // "": ~/.gitconfig itself; "link": a link to dotfiles/gitconfig;
        // "..": a link to dotfiles/gitconfig, dotfiles a link to
        // Sync/dotfiles, and in it gitconfig a link to ../shared/gitconfig.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("linkedWhileRunning");
        // A file of the user's at ~/shared/gitconfig, the path ".." cleaned
        // up as text names.
        QTest::addColumn<bool>("otherFile");
        QTest::newRow("git config --global") << "git" << "" << false << false;
        QTest::newRow("an editor writing in place") << "in place" << "" << false << false;
        QTest::newRow("an editor replacing the file") << "rename" << "" << false << false;
        QTest::newRow("git config --global through a link") << "git" << "link" << false << false;
        QTest::newRow("an editor replacing the link's target") << "rename" << "link" << false << false;
        QTest::newRow("git config --global through a link made while the app runs")
            << "git" << "link" << true << false;
        QTest::newRow("git config --global through .. after a folder link") << "git" << ".." << false << false;
        QTest::newRow("git config --global through .. after a folder link, another file where .. cleaned up leads")
            << "git" << ".." << false << true;
        QTest::newRow("git config --global through .. after a folder link made while the app runs, another file "
                      "where .. cleaned up leads")
            << "git" << ".." << true << true;
        QTest::newRow("an editor replacing the target through .. after a folder link made while the app runs")
            << "rename" << ".." << true << false;
    }
    void theBlockStaysLastWhileTheAppRuns()
    {
        QFETCH(QString, change);
        QFETCH(QString, layout);
        QFETCH(bool, linkedWhileRunning);
        QFETCH(bool, otherFile);
        GitTestWorld world;
        const QString home = world.kit.home();
        const QString global = world.setup.paths().globalConfigPath();
        const QByteArray userText = "[user]\n\tname = Someone\n";
        const QString cleanedUp = home + QStringLiteral("/shared/gitconfig");
        const QByteArray otherText = "[notes]\n\tthis = another file of the user\n";
        if (otherFile)
            writeFile(cleanedUp, otherText);
        // The file git writes.
        QString target = global;
        if (layout == QLatin1String("link"))
            target = home + QStringLiteral("/dotfiles/gitconfig");
        else if (layout == QLatin1String(".."))
            target = home + QStringLiteral("/Sync/shared/gitconfig");
        // The file moved to the target, and the link put in its place at
        // once (renamed over it).
        const auto makeLayout = [&] {
            if (layout.isEmpty())
                return;
            writeFile(target, world.readFile(global));
            if (layout == QLatin1String("..")) {
                QVERIFY(QDir().mkpath(home + QStringLiteral("/Sync/dotfiles")));
                QVERIFY(QFile::link(
                    QStringLiteral("../shared/gitconfig"), home + QStringLiteral("/Sync/dotfiles/gitconfig")));
                QVERIFY(QFile::link(QStringLiteral("Sync/dotfiles"), home + QStringLiteral("/dotfiles")));
            }
            QVERIFY(QFile::link(QStringLiteral("dotfiles/gitconfig"), global + QStringLiteral(".link")));
            QCOMPARE(::rename(QFile::encodeName(global + QStringLiteral(".link")).constData(),
                         QFile::encodeName(global).constData()),
                0);
        };
        writeFile(global, userText);
        if (!linkedWhileRunning)
            makeLayout();
        world.setup.ensureConfigDirectory();
        writeFile(world.setup.paths().configPath(), "[user]\n\tname = Dev\n");
        world.syncScope();
        const std::unique_ptr<WorkspaceGitGuard> guard = world.makeGuard();
        QSignalSpy checked(guard.get(), &WorkspaceGitGuard::checked);
        guard->start();
        QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 30000); // the start's adoption
        if (linkedWhileRunning)
            makeLayout();
        QCOMPARE(world.runGit({ QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("user.name") })
                     .output(),
            QStringLiteral("Someone"));

        // Git's last word in the file it reads: the block's include.
        const auto gitReadsTheBlockLast = [&] {
            const GitTestWorld::GitResult read
                = world.runGit({ QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--list") });
            return read.exitCode == 0
                && read.output().split(QLatin1Char('\n')).last().startsWith(QStringLiteral("includeif.gitdir:"));
        };
        const auto addHelper = [&](const QString& key) {
            const QByteArray added = "[credential]\n\thelper = store\n";
            if (change == QLatin1String("git")) {
                world.runGit({ QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--add"), key,
                    QStringLiteral("store") });
            } else if (change == QLatin1String("in place")) {
                QFile file(target);
                QVERIFY(file.open(QIODevice::Append));
                file.write(added);
            } else {
                const QByteArray text = world.readFile(target) + added;
                writeFile(target + QStringLiteral(".new"), text);
                QVERIFY(::rename(QFile::encodeName(target + QStringLiteral(".new")).constData(),
                            QFile::encodeName(target).constData())
                    == 0);
            }
        };
        for (const QString& key :
            { QStringLiteral("credential.helper"), QStringLiteral("credential.https://git.example.test.helper") }) {
            const int checks = int(checked.size());
            addHelper(key);
            QVERIFY(!world.scopeBlockIsLast());
            QTRY_VERIFY_WITH_TIMEOUT(world.scopeBlockIsLast(), 30000);
            QTRY_COMPARE_WITH_TIMEOUT(checked.size(), checks + 1, 30000);
            const QByteArray text = world.readFile(target);
            QVERIFY2(text.indexOf("store") < text.indexOf(GitScopeBlock::beginMarker.toUtf8()), text.constData());
            QVERIFY(text.startsWith(userText));
            QVERIFY(gitReadsTheBlockLast());
            QCOMPARE(QFileInfo(global).isSymLink(), !layout.isEmpty());
        }
        // The app's own write started no further check, and nothing more
        // is written.
        const ino_t inode = fileInode(target);
        const int checks = int(checked.size());
        QTest::qWait(1000);
        QCOMPARE(int(checked.size()), checks);
        QCOMPARE(fileInode(target), inode);

        // Git's lock, beside the file git writes, held: the file is git's
        // until the lock goes.
        const QByteArray lock = QFile::encodeName(target + QStringLiteral(".lock"));
        const int held = ::open(lock.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        QVERIFY(held >= 0);
        ::close(held);
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::Append));
            file.write("[alias]\n\tst = status\n");
        }
        QTRY_COMPARE_WITH_TIMEOUT(int(checked.size()), checks + 1, 30000);
        QVERIFY(world.readFile(target).endsWith("st = status\n"));
        QCOMPARE(::unlink(lock.constData()), 0);
        QTRY_VERIFY_WITH_TIMEOUT(world.scopeBlockIsLast(), 30000);
        QVERIFY(gitReadsTheBlockLast());

        if (otherFile)
            QCOMPARE(world.readFile(cleanedUp), otherText);
        else
            QVERIFY(!QFileInfo::exists(home + QStringLiteral("/shared")));
    }

    // The guard acts on a finished write only, and never splits a line: a
    // writer that pauses with the file open, one that closes it in the
    // middle of a line (for however long), and one that another writer's
    // close comes between, lose no byte; git reads the writers' values
    // exactly, and the block is last again (after a credential helper's
    // last line left without a line end too). The
    // writers are real programs (bash, perl) that wait for a line on their
    // standard input at each pause; the test goes on when the write before
    // the pause shows ('o', the file still open) or when the guard has
    // checked the close before it ('c').
    void aWriterThatPausesLosesNothing_data()
    {
        QTest::addColumn<QStringList>("writer"); // "<file>": ~/.gitconfig, "<text>": its text before
        QTest::addColumn<QString>("pauses");
        QTest::addColumn<QByteArray>("written"); // the file afterwards, the block aside
        const auto bash = [](const QString& script) {
            return QStringList { QStringLiteral("/bin/bash"), QStringLiteral("-c"), script, QStringLiteral("<file>") };
        };
        QTest::newRow("appends a section in two writes")
            << bash(R"({ printf '[alias]\n'; read -r _; printf '\tco = checkout\n'; } >> "$0")") << "o"
            << QByteArray("<text>[alias]\n\tco = checkout\n");
        QTest::newRow("pauses in the middle of a line")
            << bash(R"({ printf '[cre'; read -r _; printf 'dential]\n\thelper = store\n'; } >> "$0")") << "o"
            << QByteArray("<text>[credential]\n\thelper = store\n");
        QTest::newRow("pauses, then truncates and rewrites")
            << QStringList { QStringLiteral("/usr/bin/perl"), QStringLiteral("-e"),
                   QStringLiteral(R"(open(my $f, '+>', $ARGV[0]) or die; syswrite($f, $ARGV[1] . '[cre'); <STDIN>;)"
                                  R"( truncate($f, 0); sysseek($f, 0, 0);)"
                                  R"( syswrite($f, $ARGV[1] . "[credential]\n\thelper = store\n"); close($f) or die;)"),
                   QStringLiteral("<file>"), QStringLiteral("<text>") }
            << "o" << QByteArray("<text>[credential]\n\thelper = store\n");
        QTest::newRow("closes mid-line, then appends the rest")
            << bash(R"(printf '[alias]\n\tco = chec' >> "$0"; read -r _; printf 'kout\n' >> "$0")") << "c"
            << QByteArray("<text>[alias]\n\tco = checkout\n");
        // A line that gives no credential setting the last word is waited
        // for however long its writer pauses: here three times the grace
        // after which a credential setting's line counts as finished.
        QTest::newRow("closes mid-line, appends the rest three graces later")
            << bash(R"(printf '[alias]\n\tco = chec' >> "$0"; read -r _; sleep 3; printf 'kout\n' >> "$0")") << "c"
            << QByteArray("<text>[alias]\n\tco = checkout\n");
        // The same in a file without the block (a writer that rewrote it
        // whole): its unfinished last line is waited for as well.
        QTest::newRow("rewrites the file without the block, closes mid-line, then appends the rest")
            << bash(R"(printf '[user]\n\tname = Someone\n[alias]\n\tco = chec' > "$0"; read -r _; )"
                    R"(printf 'kout\n' >> "$0")")
            << "c" << QByteArray("[user]\n\tname = Someone\n[alias]\n\tco = checkout\n");
        QTest::newRow("rewrites the file without the block, closes mid-line, appends the rest three graces later")
            << bash(R"(printf '[user]\n\tname = Someone\n[alias]\n\tco = chec' > "$0"; read -r _; sleep 3; )"
                    R"(printf 'kout\n' >> "$0")")
            << "c" << QByteArray("[user]\n\tname = Someone\n[alias]\n\tco = checkout\n");
        const QByteArray slow = "[slow]\n\tkey = slowvalue\n";
        QTest::newRow("one open per byte")
            << bash(QStringLiteral(R"(s=$'%1'; for ((i = 0; i < ${#s}; i++)); do printf '%s' "${s:i:1}" >> "$0"; )"
                                   R"(read -r _; done)")
                        .arg(QStringLiteral(R"([slow]\n\tkey = slowvalue\n)")))
            << QString(slow.size(), QLatin1Char('c')) << "<text>" + slow;
        // A tool that writes no final line end, here a credential helper's:
        // once nothing holds the file open and the line has stood so for
        // the grace, it counts as finished (the helper must not keep the
        // last word).
        QTest::newRow("appends a section without a final line end")
            << bash(R"(printf '[credential]\n\thelper = store' >> "$0")") << ""
            << QByteArray("<text>[credential]\n\thelper = store\n");
        // Another program appends a section while the first one holds the
        // file open: its close is no finished write of the first one's.
        QTest::newRow("two writers") << bash(
            R"(exec 3>>"$0"; printf '[slow]\n\tk1 = a\n' >&3; read -r _; )"
            R"("$BASH" -c 'printf "[other]\n\tx = 1\n" >> "$0"' "$0" 3>&-; read -r _; )"
            R"(printf '\tk2 = b\n' >&3; exec 3>&-)")
                                     << "oc" << QByteArray("<text>[slow]\n\tk1 = a\n[other]\n\tx = 1\n\tk2 = b\n");
    }
    void aWriterThatPausesLosesNothing()
    {
        QFETCH(QStringList, writer);
        QFETCH(QString, pauses);
        QFETCH(QByteArray, written);
        GitTestWorld world;
        const QString global = manageGitBesideAUserFile(world);
        const QByteArray original = world.readFile(global);
        written.replace("<text>", original);
        writer.replaceInStrings(QStringLiteral("<file>"), global);
        writer.replaceInStrings(QStringLiteral("<text>"), QString::fromUtf8(original));
        world.kit.linkRealTools({ QStringLiteral("sleep") });
        const std::unique_ptr<WorkspaceGitGuard> guard = world.makeGuard(2, std::chrono::milliseconds(50), grace);
        QSignalSpy checked(guard.get(), &WorkspaceGitGuard::checked);
        guard->start();
        QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 30000);

        QProcess program;
        program.setProcessEnvironment(world.kit.environment());
        program.start(writer.first(), writer.mid(1));
        QVERIFY(program.waitForStarted());
        QByteArray before = original;
        qsizetype checks = checked.size();
        for (const QChar pause : pauses) {
            if (pause == QLatin1Char('o'))
                QTRY_VERIFY_WITH_TIMEOUT(world.readFile(global) != before, 30000);
            else
                QTRY_VERIFY_WITH_TIMEOUT(checked.size() > checks, 30000);
            before = world.readFile(global);
            checks = checked.size();
            program.write("\n");
        }
        program.closeWriteChannel();
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 30000);
        QCOMPARE(program.exitCode(), 0);

        // What git reads of the file is what it reads of the writers' text
        // with the block last.
        const QString expected = world.kit.root() + QStringLiteral("/expected.gitconfig");
        writeFile(expected, GitScopeBlock::replace(written, scopeBlockOf(world)));
        // Git reads ~/.gitconfig at its start whatever file it is given: for
        // the expected text, none.
        const auto list = [&world, &global](const QString& path) {
            QProcessEnvironment environment = world.kit.environment();
            if (path != global)
                environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
            const GitTestWorld::GitResult read
                = world.runGit({ QStringLiteral("config"), QStringLiteral("--file"), path, QStringLiteral("--list") },
                    QString(), {}, environment);
            return read.exitCode == 0 ? read.output() : QStringLiteral("refused: ") + read.standardError;
        };
        QVERIFY2(list(expected).contains(QStringLiteral("user.name=Someone")), qPrintable(list(expected)));
        QTRY_COMPARE_WITH_TIMEOUT(list(global), list(expected), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(world.scopeBlockIsLast(), 30000);
        QCOMPARE(list(global), list(expected));
    }

    // An unfinished last line is waited for without a time limit, unless
    // what git reads after the block (in the whole file where the block is
    // missing) may give a credential helper or its settings the last word:
    // a credential key, or an include that may carry one. Only then does
    // the guard take the line as finished after the grace, also where the
    // file was so before the app started (the set-up leaves it as it is).
    void anUnfinishedLineIsTimedOnlyWhereCredentialsMayFollow_data()
    {
        QTest::addColumn<QByteArray>("before"); // before the block
        QTest::addColumn<bool>("withBlock");
        QTest::addColumn<QByteArray>("after"); // after it, without a final line end
        QTest::addColumn<bool>("timed");
        const QByteArray user = "[user]\n\tname = Someone\n";
        const QByteArray helper = "[credential]\n\thelper = store";
        const QByteArray alias = "[alias]\n\tco = chec";
        QTest::newRow("an alias") << user << true << alias << false;
        QTest::newRow("a credential helper") << user << true << helper << true;
        QTest::newRow("a username for the server, the section in capitals")
            << user << true << QByteArray("[Credential \"https://git.example.test\"]\n\tusername = dev") << true;
        QTest::newRow("an include") << user << true << QByteArray("[include]\n\tpath = extra.gitconfig") << true;
        QTest::newRow("a conditional include")
            << user << true << QByteArray("[includeIf \"gitdir:~/\"]\n\tpath = extra.gitconfig") << true;
        QTest::newRow("a path in the block's own section")
            << user << true << QByteArray("\tpath = extra.gitconfig") << true;
        QTest::newRow("a credential section's name continued into an alias value")
            << user << true << QByteArray("[alias]\n\tx = y \\\n[credential]") << false;
        QTest::newRow("a credential helper before the block, an alias after it") << user + helper + "\n"
                                                                                 << true << alias << false;
        QTest::newRow("a line git refuses") << user << true << QByteArray("[cre") << false;
        QTest::newRow("no block, no credential setting") << user << false << alias << false;
        QTest::newRow("no block, a credential helper before the last line") << user + helper + "\n"
                                                                            << false << alias << true;
    }
    void anUnfinishedLineIsTimedOnlyWhereCredentialsMayFollow()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, withBlock);
        QFETCH(QByteArray, after);
        QFETCH(bool, timed);
        GitTestWorld world;
        world.setup.ensureConfigDirectory();
        writeFile(world.setup.paths().configPath(), "[user]\n\tname = Dev\n");
        const QString global = world.setup.paths().globalConfigPath();
        const QByteArray text = (withBlock ? before + "\n" + scopeBlockOf(world) + "\n" : before) + after;
        writeFile(global, text);

        const WorkspaceGitSetup::ScopeSync left = awaitTask(world.setup.syncWorkspaceGitScope(world.gitProgram(),
            WorkspaceGitSetup::MissingGlobalConfig::leave, WorkspaceGitSetup::UnfinishedLine::anywhere));
        QVERIFY(!left.settled);
        QCOMPARE(left.unfinishedCredentialLine, timed);
        QCOMPARE(world.readFile(global), text);
        if (!timed)
            return;
        // An app started on the file: the line counts as finished after the
        // grace, and the block follows it on a line of its own.
        const std::unique_ptr<WorkspaceGitGuard> guard = world.makeGuard(2, std::chrono::milliseconds(50), grace);
        guard->start();
        QTRY_VERIFY_WITH_TIMEOUT(world.scopeBlockIsLast(), 30000);
        QCOMPARE(world.readFile(global), GitScopeBlock::replace(text, scopeBlockOf(world)));
    }

    // A git that finds ~/.gitconfig.lock taken fails at once ("could not
    // lock config file"): the app holds it for the few steps of its write
    // only, reading no more of the file than it holds. A write of a
    // typical file, from the lock's create to the rename, takes a few
    // milliseconds here (sanitizer build); it took about 100 ms while the
    // read's buffer was the size of the largest file read. The bound leaves
    // room for a busy machine.
    void theLockIsHeldBriefly()
    {
        GitTestWorld world;
        const QString global = world.setup.paths().globalConfigPath();
        QByteArray text = "[user]\n\tname = Someone\n\temail = someone@example.test\n[alias]\n\tst = status\n";
        writeFile(global, text);
        std::vector<qint64> held;
        for (int write = 0; write < 21; ++write) {
            const QByteArray next = text + "[p" + QByteArray::number(write % 2) + "]\n\tk = v\n";
            QElapsedTimer timer;
            timer.start();
            QCOMPARE(GitConfigFile::replace(global, text, next), GitConfigFile::Outcome::written);
            held.push_back(timer.elapsed());
            text = next;
        }
        QCOMPARE(world.readFile(global), text);
        QVERIFY(!QFileInfo::exists(global + QStringLiteral(".lock")));
        std::nth_element(held.begin(), held.begin() + 10, held.end());
        QVERIFY2(held[10] < 50, qPrintable(QStringLiteral("median %1 ms").arg(held[10])));
    }

    // A file up to the largest size read is read whole; a larger one is
    // refused unread, the lock let go and the file as it was.
    void aFileLargerThanAnyConfigurationIsRefused()
    {
        GitTestWorld world;
        const QString global = world.setup.paths().globalConfigPath();
        writeFile(global, "[user]\n\tname = Someone\n");
        QVERIFY(QFile::resize(global, GitConfigFile::largestFile));
        QCOMPARE(GitConfigFile::read(global).value_or(QByteArray()).size(), GitConfigFile::largestFile);
        QVERIFY(QFile::resize(global, GitConfigFile::largestFile + 1));
        QVERIFY_THROWS_EXCEPTION(corvane::core::AppException, GitConfigFile::read(global));
        QVERIFY_THROWS_EXCEPTION(corvane::core::AppException, GitConfigFile::replace(global, QByteArray(), "[a]\n"));
        QVERIFY(!QFileInfo::exists(global + QStringLiteral(".lock")));
        QCOMPARE(QFileInfo(global).size(), GitConfigFile::largestFile + 1);
    }

    // ~/.gitconfig a link whose target's folder is missing (a drive not
    // mounted, a dotfiles clone still to come): git writes nothing and makes
    // no folder, and neither does the set-up; its sync fails and says why.
    void aLinkIntoAMissingFolderIsLeftAsGitLeavesIt()
    {
        GitTestWorld world;
        const QString global = world.setup.paths().globalConfigPath();
        const QString home = QFileInfo(global).absolutePath();
        QFile::remove(global);
        QVERIFY(QFile::link(home + QStringLiteral("/media/usb/dotfiles/gitconfig"), global));
        QCOMPARE(world.runGit({ QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("x.y"),
                                  QStringLiteral("z") })
                     .exitCode,
            255);
        QVERIFY_THROWS_EXCEPTION(corvane::core::AppException, world.syncScope());
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/media")));
        QCOMPARE(QFileInfo(global).symLinkTarget(), home + QStringLiteral("/media/usb/dotfiles/gitconfig"));
    }

    // Git's own writes of ~/.gitconfig while the app runs, each key a
    // section of its own (so that each one puts text after the block), with
    // busy processes beside the app: every call succeeds and every key is
    // there afterwards. Three rounds of 100 calls lost keys every time before
    // the app took git's lock; CORVANE_TEST_GIT_CONFIG_CALLS sets the calls
    // of each round (200 for the full run).
    void gitsOwnWritesAreNeverLost()
    {
        const int calls = qEnvironmentVariableIsSet("CORVANE_TEST_GIT_CONFIG_CALLS")
            ? qEnvironmentVariableIntValue("CORVANE_TEST_GIT_CONFIG_CALLS")
            : 100;
        GitTestWorld world;
        const QString global = manageGitBesideAUserFile(world);
        const std::unique_ptr<WorkspaceGitGuard> guard = world.makeGuard(2, WorkspaceGitGuard::defaultSettleTime);
        QSignalSpy checked(guard.get(), &WorkspaceGitGuard::checked);
        guard->start();
        QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 30000);

        // Four busy processes: twice the cores of the smallest machine the
        // tests run on.
        std::vector<std::unique_ptr<QProcess>> busy;
        const auto stopBusy = qScopeGuard([&busy] {
            for (const std::unique_ptr<QProcess>& process : busy) {
                process->kill();
                process->waitForFinished();
            }
        });
        for (int core = 0; core < 4; ++core) {
            busy.push_back(std::make_unique<QProcess>());
            busy.back()->setProcessEnvironment(world.kit.environment());
            busy.back()->start(
                QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("while :; do :; done") });
            QVERIFY(busy.back()->waitForStarted());
        }

        const QString script = QStringLiteral(
            R"(for ((i = $1; i <= $2; i++)); do "$0" config --global "sec$i.key" "val$i" || echo "failed: $i"; done)");
        for (int round = 0; round < 3; ++round) {
            QProcess gitCalls;
            gitCalls.setProcessEnvironment(world.kit.environment());
            gitCalls.start(QStringLiteral("/bin/bash"),
                { QStringLiteral("-c"), script, QStandardPaths::findExecutable(QStringLiteral("git")),
                    QString::number(round * calls + 1), QString::number((round + 1) * calls) });
            QVERIFY(gitCalls.waitForStarted());
            QTRY_COMPARE_WITH_TIMEOUT(gitCalls.state(), QProcess::NotRunning, 300000);
            QCOMPARE(gitCalls.exitCode(), 0);
            const QByteArray failures = gitCalls.readAllStandardOutput() + gitCalls.readAllStandardError();
            QVERIFY2(failures.isEmpty(), failures.constData());
        }
        QTRY_VERIFY_WITH_TIMEOUT(world.scopeBlockIsLast(), 30000);

        const GitTestWorld::GitResult read
            = world.runGit({ QStringLiteral("config"), QStringLiteral("--file"), global, QStringLiteral("--list") });
        QCOMPARE(read.exitCode, 0);
        const QStringList values = read.output().split(QLatin1Char('\n'));
        QStringList missing;
        for (int key = 1; key <= 3 * calls; ++key) {
            if (!values.contains(QStringLiteral("sec%1.key=val%1").arg(key)))
                missing.append(QString::number(key));
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("lost: ") + missing.join(QLatin1Char(' '))));
        QVERIFY(values.contains(QStringLiteral("user.name=Someone")));
    }

    // A ~/.gitconfig that git's own reading refuses (a writer that stopped
    // in the middle of a line, a slip of the user's) is neither rewritten at the start nor by the
    // guard: it stays as it is, the guard logs it, and its next change is
    // taken.
    void aFileGitRefusesIsLeftAsItIs()
    {
        GitTestWorld world;
        world.setup.ensureConfigDirectory();
        writeFile(world.setup.paths().configPath(), "[user]\n\tname = Dev\n");
        const QString global = world.setup.paths().globalConfigPath();
        const QByteArray broken = "[user]\n\tname = Someone\n[cre";
        writeFile(global, broken);
        QString refusal;
        try {
            world.syncScope();
        } catch (const corvane::core::AppException& error) {
            refusal = error.message();
        }
        QVERIFY2(refusal.contains(QStringLiteral("bad config line")), qPrintable(refusal));
        QCOMPARE(world.readFile(global), broken);

        writeFile(global, "[user]\n\tname = Someone\n");
        awaitTask(world.setup.ensureWorkspaceGitHooksConfigured());
        const QByteArray synced = world.readFile(global);
        const LoggedGuard started(world);
        QTRY_COMPARE_WITH_TIMEOUT(started.checked.size(), 1, 30000);

        const auto append = [&global](const QByteArray& text) {
            QFile file(global);
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write(text), text.size());
        };
        append("[cre\n");
        QTRY_COMPARE_WITH_TIMEOUT(started.checked.size(), 2, 30000);
        QCOMPARE(world.readFile(global), synced + "[cre\n");
        QCOMPARE(started.logged.size(), 1);
        QVERIFY2(started.logged.first().message.contains(QStringLiteral(".gitconfig")),
            qPrintable(started.logged.first().message));
        QVERIFY2(started.logged.first().errorText.contains(QStringLiteral("bad config line")),
            qPrintable(started.logged.first().errorText));

        writeFile(global, synced + "[credential]\n\thelper = store\n");
        QTRY_COMPARE_WITH_TIMEOUT(world.readFile(global),
            GitScopeBlock::replace(synced + "[credential]\n\thelper = store\n", scopeBlockOf(world)), 30000);
        QCOMPARE(
            world.runGit({ QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--list") }).exitCode,
            0);
    }

    // A ~/.gitconfig link that leads to no regular file (a FIFO, whose
    // open would wait for a writer for good; a device that never ends) is
    // neither read nor written: the guard logs it, its event loop goes on,
    // and the next change (a regular file again) is taken.
    void aLinkToNoRegularFileIsLeftAsItIs_data()
    {
        QTest::addColumn<QString>("target"); // "<fifo>": a FIFO in the home folder
        QTest::newRow("a FIFO") << "<fifo>";
        QTest::newRow("a character device") << "/dev/zero";
    }
    void aLinkToNoRegularFileIsLeftAsItIs()
    {
        QFETCH(QString, target);
        GitTestWorld world;
        const QString global = manageGitBesideAUserFile(world);
        const QByteArray synced = world.readFile(global);
        const QString fifo = world.kit.home() + QStringLiteral("/fifo");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        target.replace(QStringLiteral("<fifo>"), fifo);
        const LoggedGuard started(world);
        QTRY_COMPARE_WITH_TIMEOUT(started.checked.size(), 1, 30000);

        QVERIFY(QFile::remove(global));
        QVERIFY(QFile::link(target, global));
        QTRY_VERIFY_WITH_TIMEOUT(started.checked.size() > 1, 30000);
        QCOMPARE(started.logged.size(), 1);
        QVERIFY2(started.logged.first().errorText.contains(target + QStringLiteral(" is not a regular file")),
            qPrintable(started.logged.first().errorText));
        QVERIFY(QFileInfo(global).isSymLink());
        struct stat info { };
        QVERIFY(::stat(QFile::encodeName(fifo).constData(), &info) == 0 && S_ISFIFO(info.st_mode));

        QVERIFY(QFile::remove(global));
        writeFile(global, synced + "[credential]\n\thelper = store\n");
        QTRY_COMPARE_WITH_TIMEOUT(world.readFile(global),
            GitScopeBlock::replace(synced + "[credential]\n\thelper = store\n", scopeBlockOf(world)), 30000);
    }

    // A ~/.gitconfig the app cannot write is logged once, as an error with
    // its cause (the one record a release build sends), until a write
    // succeeds again.
    void anUnwritableGlobalConfigurationIsLoggedOnce()
    {
        GitTestWorld world;
        world.setup.ensureConfigDirectory();
        writeFile(world.setup.paths().configPath(), "[user]\n\tname = Dev\n");
        const QString global = world.setup.paths().globalConfigPath();
        // Through a link to a file whose name leaves no room for the name of
        // its lock file beside it: it reads, but no one can write it.
        const QString target = world.kit.home() + QLatin1Char('/') + QString(251, QLatin1Char('g'));
        writeFile(target, "[user]\n\tname = Someone\n");
        QVERIFY(QFile::link(target, global));
        QList<corvane::core::QbLogger::Record> logged;
        corvane::core::QbLogger::setSinkForTesting(
            [&logged](const corvane::core::QbLogger::Record& record) { logged.append(record); });
        const std::unique_ptr<WorkspaceGitGuard> guard = world.makeGuard();
        const auto failures = [&logged] {
            return std::count_if(logged.cbegin(), logged.cend(), [](const corvane::core::QbLogger::Record& record) {
                return record.message.contains(QStringLiteral(".gitconfig"));
            });
        };
        awaitTask(guard->check());
        awaitTask(guard->check());
        QCOMPARE(failures(), 1);
        const corvane::core::QbLogger::Record& record = logged.first();
        QCOMPARE(record.level, corvane::core::QbLogger::Level::error);
        QVERIFY(!record.errorText.isEmpty());

        QFile::remove(global);
        writeFile(global, "[user]\n\tname = Someone\n");
        awaitTask(guard->check());
        QVERIFY(world.scopeBlockIsLast());
        QFile::remove(global);
        QVERIFY(QFile::link(target, global));
        awaitTask(guard->check());
        QCOMPARE(failures(), 2);
        corvane::core::QbLogger::setSinkForTesting({});
    }

    // The repositories below the root get the include of the workspace
    // configuration, as cloned ones do, whatever their state; one that names
    // another server (another host, or the server's host on another port
    // over https), one deeper down, and every repository outside the
    // root stay as they are.
    void repositoriesBelowTheRootAreAdopted()
    {
        GitTestWorld world;
        world.setup.ensureConfigDirectory();
        writeFile(world.setup.paths().configPath(), "[user]\n\tname = Dev\n");
        awaitTask(world.gitlabConfig.ensureLoaded());
        const QString root = world.workspaceRoot;
        const auto repository = [&world](const QString& path, const QString& origin) {
            world.makeRepository(path);
            if (!origin.isEmpty())
                world.runGit({ QStringLiteral("-C"), path, QStringLiteral("remote"), QStringLiteral("add"),
                    QStringLiteral("origin"), origin });
            return path;
        };
        const QStringList adopted { repository(root + QStringLiteral("/plain"), QString()),
            repository(root + QStringLiteral("/project/web"), QStringLiteral("https://dev@git.example.test/g/web.git")),
            repository(root + QStringLiteral("/project/ssh"), QStringLiteral("git@GIT.example.test:g/ssh.git")),
            repository(
                root + QStringLiteral("/project/changed"), QStringLiteral("ssh://git@git.example.test:2222/g/c")) };
        // Local changes: only the configuration changes.
        writeFile(root + QStringLiteral("/project/changed/README.md"), "changed\n");
        const QString cloned
            = repository(root + QStringLiteral("/project/cloned"), QStringLiteral("https://git.example.test/g/cloned"));
        world.runGit({ QStringLiteral("-C"), cloned, QStringLiteral("config"), QStringLiteral("--add"),
            QStringLiteral("include.path"), world.includeValue() });
        const QStringList untouched { cloned,
            repository(root + QStringLiteral("/project/github"), QStringLiteral("https://github.com/g/web.git")),
            repository(root + QStringLiteral("/project/other-port"),
                QStringLiteral("https://git.example.test:8443/g/web.git")),
            repository(root + QStringLiteral("/project/deeper/repo"), QString()),
            repository(world.kit.home() + QStringLiteral("/elsewhere/repo"), QString()) };
        QVERIFY(QFile::link(
            world.kit.home() + QStringLiteral("/elsewhere/repo"), root + QStringLiteral("/project/outside")));
        QHash<QString, QByteArray> before;
        for (const QString& path : untouched)
            before.insert(path, world.readFile(path + QStringLiteral("/.git/config")));

        const std::unique_ptr<WorkspaceGitGuard> guard = world.makeGuard(2);
        QCOMPARE(awaitTask(guard->adoptRepositories()), int(adopted.size()));
        for (const QString& path : adopted)
            QVERIFY2(world.includesOf(path) == QStringList { world.includeValue() }, qPrintable(path));
        for (const QString& path : untouched)
            QVERIFY2(world.readFile(path + QStringLiteral("/.git/config")) == before.value(path), qPrintable(path));
        const GitTestWorld::GitResult status = world.runGit({ QStringLiteral("-C"),
            root + QStringLiteral("/project/changed"), QStringLiteral("status"), QStringLiteral("--porcelain") });
        QCOMPARE(status.output(), QStringLiteral("M README.md"));
        // Once is enough.
        QCOMPARE(awaitTask(guard->adoptRepositories()), 0);

        // Where projects lie one level deeper, so are their repositories.
        const std::unique_ptr<WorkspaceGitGuard> deeper = world.makeGuard(3);
        QCOMPARE(awaitTask(deeper->adoptRepositories()), 1);
        QCOMPARE(world.includesOf(root + QStringLiteral("/project/deeper/repo")), QStringList { world.includeValue() });
        QCOMPARE(world.readFile(world.kit.home() + QStringLiteral("/elsewhere/repo/.git/config")),
            before.value(world.kit.home() + QStringLiteral("/elsewhere/repo")));

        // Without the workspace configuration the app does not manage Git
        // here: nothing is adopted.
        QFile::remove(world.setup.paths().configPath());
        repository(root + QStringLiteral("/late"), QString());
        QCOMPARE(awaitTask(guard->adoptRepositories()), 0);
        QVERIFY(world.includesOf(root + QStringLiteral("/late")).isEmpty());
    }
};

CORVANE_TEST_MAIN(TestWorkspaceGitSetup)
#include "tst_workspace_git_setup.moc"
