// The clone session against local bare repositories: the children's Git
// maps the Git server's https addresses to file:// folders (url.insteadOf
// in their environment), so the generated script runs the real git.

#include "git_test_world.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/secure_store/file_credential_store.h"
#include "l10n/app_localizations.h"
#include "workspace/clone/project_cloner.h"
#include "workspace/clone/project_configuration_links.h"
#include "workspace/process/homebrew_shell.h"
#include "workspace/process/shell_script_runner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

#include <algorithm>

using namespace corvane::workspace;
using corvane::testing::awaitTask;
using corvane::testing::FakeToolKit;
using corvane::testing::GitTestWorld;
using Status = InstallProgressStepStatus;

namespace {

QJsonObject repo(const QString& name, const QJsonObject& more = {})
{
    QJsonObject entry = more;
    entry.insert(QStringLiteral("name"), name);
    entry.insert(QStringLiteral("source"), QStringLiteral("component"));
    return entry;
}

struct CloneWorld {
    // store: the app's credential store; none: in memory.
    explicit CloneWorld(std::shared_ptr<corvane::core::SecureCredentialStore> store = {})
        : world(std::move(store))
        , runner(world.kit.processContext(), HomebrewShell(world.kit.systemPaths()))
        , texts(corvane::l10n::lookupAppLocalizations(QStringLiteral("de")))
        , cloner(world.backend, world.lookup, world.gitlabConfig, world.setup, runner,
              { [this]() -> QCoro::Task<bool> { co_return cloudSynced; },
                  [this](LineCallback log, std::function<bool()> shouldCancel) -> QCoro::Task<bool> {
                      ++cvCalls;
                      log(QStringLiteral("  cv CLI ist bereit  "));
                      log(QStringLiteral("   "));
                      co_return !shouldCancel() && cvInstalled;
                  },
                  [this](LineCallback onProgress) -> QCoro::Task<> {
                      ++extensionCalls;
                      onProgress(QStringLiteral("Extension installiert"));
                      co_return;
                  } })
    {
        // A project folder with a blank and an apostrophe on its way.
        world.workspaceRoot = world.kit.home() + QStringLiteral("/work space/it's");
        remotes = world.kit.root() + QStringLiteral("/remotes");
        world.kit.setEnvironmentValue(QStringLiteral("GIT_CONFIG_COUNT"), QStringLiteral("1"));
        world.kit.setEnvironmentValue(
            QStringLiteral("GIT_CONFIG_KEY_0"), QStringLiteral("url.file://%1/.insteadOf").arg(remotes));
        world.kit.setEnvironmentValue(QStringLiteral("GIT_CONFIG_VALUE_0"), GitTestWorld::webOrigin + QLatin1Char('/'));
        world.kit.setEnvironmentValue(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("Fixture"));
        world.kit.setEnvironmentValue(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("fixture@example.test"));
        world.kit.setEnvironmentValue(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("Fixture"));
        world.kit.setEnvironmentValue(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("fixture@example.test"));

        corvane::session::UserProject member;
        member.id = QStringLiteral("p1");
        member.accessLevel = QStringLiteral("developer");
        world.backend.userProjects = { member };
    }

    // The project p1, in its folder or at the path given.
    WorkspaceProject project(const QString& path = {}) const
    {
        WorkspaceProject::Fields fields;
        fields.id = QStringLiteral("p1");
        fields.name = QStringLiteral("Shop");
        fields.slug = QStringLiteral("shop");
        fields.organizationSlug = QStringLiteral("acme");
        fields.localPath = path.isEmpty() ? projectPath() : path;
        return WorkspaceProject(fields);
    }
    QString projectPath() const { return world.workspaceRoot + QStringLiteral("/acme/shop"); }

    // A bare repository on the "Git server" with one commit on main.
    void addRemote(const QString& path)
    {
        const QString work = world.kit.root() + QStringLiteral("/seed/") + QString::number(seeds.size());
        seeds.insert(path, work);
        world.makeRepository(work);
        world.runGit({ QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), QStringLiteral("--"),
            work, remotes + QLatin1Char('/') + path + QStringLiteral(".git") });
    }
    // A new commit on the remote's main.
    void pushChange(const QString& path, const QString& file) const
    {
        const QString work = seeds.value(path);
        QFile change(work + QLatin1Char('/') + file);
        QVERIFY(change.open(QIODevice::WriteOnly));
        change.write("new\n");
        change.close();
        world.runGit({ QStringLiteral("-C"), work, QStringLiteral("add"), QStringLiteral(".") });
        world.runGit({ QStringLiteral("-C"), work, QStringLiteral("commit"), QStringLiteral("-qm"), file });
        world.runGit({ QStringLiteral("-C"), work, QStringLiteral("push"), QStringLiteral("-q"),
            remotes + QLatin1Char('/') + path + QStringLiteral(".git"), QStringLiteral("main") });
    }

    void setRepositories(const QJsonArray& repositories, const QString& groupPath = QString(),
        const QString& projectId = QStringLiteral("p1"))
    {
        world.backend.cloneLists.insert(projectId,
            { { QStringLiteral("gitlabGroupPath"), groupPath }, { QStringLiteral("repositories"), repositories } });
    }

    // git fetches through a stand-in for ssh that hangs (and writes its id
    // to hangingPidFile()) when it fetches the remote named, so that git
    // hangs mid-clone with its folder made.
    void hangWhenFetching(const QString& remote)
    {
        const QString ssh = world.kit.root() + QStringLiteral("/fake-ssh");
        const QString gitCore = QFileInfo(QStandardPaths::findExecutable(QStringLiteral("git"))).absolutePath()
            + QStringLiteral("/../lib/git-core");
        world.kit.makeFile(ssh,
            QStringLiteral("#!/bin/bash\nshift\n"
                           "case \"$*\" in *\"/%1.git'\") echo $$ > '%2.part'; /bin/mv '%2.part' '%2'; "
                           "exec /bin/sleep 300 ;; esac\n"
                           "export PATH='%3':/usr/bin:/bin\neval \"exec $*\"\n")
                .arg(remote, hangingPidFile(), gitCore)
                .toUtf8(),
            true);
        world.kit.setEnvironmentValue(QStringLiteral("GIT_SSH_COMMAND"), ssh);
        world.kit.setEnvironmentValue(
            QStringLiteral("GIT_CONFIG_KEY_0"), QStringLiteral("url.ssh://fakehost%1/.insteadOf").arg(remotes));
    }
    QString hangingPidFile() const { return world.kit.root() + QStringLiteral("/hanging.pid"); }

    QCoro::Task<QList<ToolInstallProgress>> read(
        ToolInstallSession session, std::function<void(const ToolInstallProgress&)> onEvent)
    {
        QList<ToolInstallProgress> events;
        while (const std::optional<ToolInstallProgress> event = co_await session.next()) {
            events.append(*event);
            if (onEvent)
                onEvent(*event);
        }
        co_return events;
    }

    QList<ToolInstallProgress> clone(const QString& token = QStringLiteral("glpat-x"),
        std::function<void(const ToolInstallSession&, const ToolInstallProgress&)> onEvent = {})
    {
        const ToolInstallSession session = cloner.cloneProjectGroup(project(), token, *texts);
        std::function<void(const ToolInstallProgress&)> handler;
        if (onEvent)
            handler = [session, onEvent](const ToolInstallProgress& event) { onEvent(session, event); };
        return awaitTask(read(session, handler), std::chrono::seconds(60));
    }

    QString originOf(const QString& relativePath) const
    {
        // As configured ("remote get-url" would show the insteadOf mapping).
        return world
            .runGit({ QStringLiteral("-C"), projectPath() + QLatin1Char('/') + relativePath, QStringLiteral("config"),
                QStringLiteral("remote.origin.url") })
            .output();
    }

    GitTestWorld world;
    ShellScriptRunner runner;
    std::unique_ptr<corvane::l10n::AppLocalizations> texts;
    bool cloudSynced = false;
    bool cvInstalled = true;
    int cvCalls = 0;
    int extensionCalls = 0;
    ProjectCloner cloner;
    QString remotes;
    QHash<QString, QString> seeds; // remote path -> its working repository
};

QStringList messagesOf(const QList<ToolInstallProgress>& events)
{
    QStringList messages;
    for (const ToolInstallProgress& event : events)
        messages.append(event.message());
    return messages;
}

QHash<QString, Status> stepsOf(const ToolInstallProgress& event)
{
    QHash<QString, Status> steps;
    for (const InstallProgressStep& step : event.steps())
        steps.insert(step.id(), step.status());
    return steps;
}

// The user-only file store in the fixture's home (known once the fixture
// exists).
class FileStoreInHome final : public corvane::core::SecureCredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override { co_return co_await file->read(key); }
    QCoro::Task<> write(QString key, QString value) override { co_await file->write(key, value); }
    QCoro::Task<> remove(QString key) override { co_await file->remove(key); }

    std::unique_ptr<corvane::core::FileCredentialStore> file;
};

void writeFile(const QString& path, const QByteArray& contents = "x\n")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

} // namespace

class TestProjectClone : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshCloneThenUpdate()
    {
        CloneWorld clone;
        clone.addRemote(QStringLiteral("orgs-local/acme/shop/api"));
        clone.addRemote(QStringLiteral("libs/packages/npm/ui kit"));
        clone.setRepositories({ repo(QStringLiteral("api")),
            repo(QStringLiteral("ui kit"),
                { { "gitlabPath", "libs/packages/npm/ui kit" }, { "componentType", "package" }, { "techStack", "npm" },
                    { "readAccessScope", "Public" } }),
            repo(QStringLiteral(" ")) });

        QList<ToolInstallProgress> events = clone.clone();
        QCOMPARE(events.last().state(), DeveloperToolInstallState::success);
        QCOMPARE(events.last().message(), clone.texts->local_clone_success());
        const QStringList messages = messagesOf(events);
        QCOMPARE(messages.first(), clone.texts->local_clone_loading_repos());
        QVERIFY(messages.contains(clone.texts->local_clone_progress(2, QString())));
        QVERIFY(messages.contains(QStringLiteral("Klonen: orgs-local/acme/shop/api -> api")));
        QVERIFY(
            messages.contains(QStringLiteral("Klonen: libs/packages/npm/ui kit -> packages/open-source/npm/ui kit")));
        QVERIFY(messages.contains(QStringLiteral("Abgeschlossen: packages/open-source/npm/ui kit")));
        QVERIFY(messages.contains(QStringLiteral("cv CLI ist bereit")));
        QVERIFY(messages.contains(QStringLiteral("Extension installiert")));
        QVERIFY(!messages.contains(QString()));

        // The plan, in order, all done.
        QStringList ids;
        for (const InstallProgressStep& step : events.last().steps()) {
            ids.append(step.id());
            QCOMPARE(step.status(), Status::done);
        }
        QCOMPARE(ids,
            QStringList({ QStringLiteral("load-repos"), QStringLiteral("repo:api"),
                QStringLiteral("repo:packages/open-source/npm/ui kit"), QStringLiteral("cv-cli"),
                QStringLiteral("config-links"), QStringLiteral("extension") }));
        QCOMPARE(events.last().steps().at(1).label(), QStringLiteral("api"));
        QVERIFY(QFile::exists(clone.projectPath() + QStringLiteral("/packages/open-source/npm/ui kit/README.md")));
        // The origin is the Git server's address, without credentials.
        QCOMPARE(clone.originOf(QStringLiteral("api")),
            QStringLiteral("https://git.example.test/orgs-local/acme/shop/api.git"));
        // cv CLI, hooks and scope, extension.
        QCOMPARE(clone.cvCalls, 1);
        QCOMPARE(clone.extensionCalls, 1);
        QVERIFY(QFile::exists(clone.world.setup.paths().preCommitHookPath()));
        QCOMPARE(clone.world
                     .runGit({ QStringLiteral("-C"), clone.projectPath() + QStringLiteral("/api"),
                         QStringLiteral("config"), QStringLiteral("core.hooksPath") })
                     .output(),
            clone.world.setup.paths().hooksDirectory());
        // The script holds no token.
        for (const QString& argument : clone.world.recordedGitArguments())
            QVERIFY(!argument.contains(QStringLiteral("glpat-x")));

        // Again: an update, which pulls what is new.
        clone.pushChange(QStringLiteral("orgs-local/acme/shop/api"), QStringLiteral("CHANGES.md"));
        events = clone.clone();
        QCOMPARE(events.last().state(), DeveloperToolInstallState::success);
        QVERIFY(messagesOf(events).contains(QStringLiteral("Aktualisiere: api")));
        QVERIFY(messagesOf(events).contains(QStringLiteral("Abgeschlossen: api")));
        QVERIFY(QFile::exists(clone.projectPath() + QStringLiteral("/api/CHANGES.md")));
    }

    void localChangesAFolderInTheWayAndAMissingRepository()
    {
        CloneWorld clone;
        clone.addRemote(QStringLiteral("g/changed"));
        clone.addRemote(QStringLiteral("g/blocked"));
        clone.addRemote(QStringLiteral("g/fine"));
        clone.setRepositories({ repo(QStringLiteral("changed")), repo(QStringLiteral("blocked")),
                                  repo(QStringLiteral("missing")), repo(QStringLiteral("fine")) },
            QStringLiteral("g"));
        QCOMPARE(clone.clone().last().state(), DeveloperToolInstallState::failure); // "missing"

        // Uncommitted change and an origin with credentials an earlier version
        // left; a folder that is no repository where "blocked" goes.
        writeFile(clone.projectPath() + QStringLiteral("/changed/README.md"), "edited\n");
        clone.world.runGit({ QStringLiteral("-C"), clone.projectPath() + QStringLiteral("/changed"),
            QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
            QStringLiteral("https://u:secret@git.example.test/g/changed.git") });
        QDir(clone.projectPath() + QStringLiteral("/blocked")).removeRecursively();
        writeFile(clone.projectPath() + QStringLiteral("/blocked/notes.txt"));

        const QList<ToolInstallProgress> events = clone.clone();
        const QStringList messages = messagesOf(events);
        QVERIFY(messages.contains(QStringLiteral("Übersprungen (lokale Änderungen): changed")));
        QVERIFY(messages.contains(QStringLiteral("Klonen fehlgeschlagen: blocked")));
        QVERIFY(messages.contains(QStringLiteral("Klonen fehlgeschlagen: missing")));
        QVERIFY(messages.contains(QStringLiteral("Abgeschlossen: fine")));
        QCOMPARE(events.last().state(), DeveloperToolInstallState::failure);
        QCOMPARE(events.last().message(), clone.texts->local_clone_incomplete());
        const QHash<QString, Status> steps = stepsOf(events.last());
        QCOMPARE(steps.value(QStringLiteral("repo:changed")), Status::skipped);
        QCOMPARE(steps.value(QStringLiteral("repo:blocked")), Status::failed);
        QCOMPARE(steps.value(QStringLiteral("repo:missing")), Status::failed);
        QCOMPARE(steps.value(QStringLiteral("repo:fine")), Status::done);
        // The rest of the session ran all the same.
        QCOMPARE(steps.value(QStringLiteral("extension")), Status::done);
        QCOMPARE(clone.originOf(QStringLiteral("changed")), QStringLiteral("https://git.example.test/g/changed.git"));
        QCOMPARE(
            clone.world.readFile(clone.projectPath() + QStringLiteral("/changed/README.md")), QByteArray("edited\n"));
    }

    // Names from the backend stay folder names below the project folder and
    // never reach git as options.
    void hostileNames()
    {
        CloneWorld clone;
        const QString option = QStringLiteral("--config=core.fsmonitor=touch PWNED");
        clone.addRemote(QStringLiteral("g/..")); // the Git server path g/...git
        clone.addRemote(QStringLiteral("g/") + option);
        clone.setRepositories(
            { repo(QStringLiteral("..")), repo(option), repo(QStringLiteral("tab\tname\nAbgeschlossen: x")) },
            QStringLiteral("g"));

        const QList<ToolInstallProgress> events = clone.clone();
        const QStringList messages = messagesOf(events);
        QVERIFY(messages.contains(QStringLiteral("Abgeschlossen: --")));
        QVERIFY(messages.contains(QStringLiteral("Abgeschlossen: ") + option));
        QVERIFY(messages.contains(QStringLiteral("Klonen fehlgeschlagen: tab-name-Abgeschlossen: x")));
        QVERIFY(QFileInfo(clone.projectPath() + QStringLiteral("/--/.git")).isDir());
        QVERIFY(QFileInfo(clone.projectPath() + QLatin1Char('/') + option + QStringLiteral("/.git")).isDir());
        // Nothing landed beside the project folder, and no hook command ran.
        QCOMPARE(QDir(clone.world.workspaceRoot + QStringLiteral("/acme"))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList({ QStringLiteral("shop") }));
        QDirIterator everything(clone.world.kit.home(), QDirIterator::Subdirectories);
        while (everything.hasNext())
            QVERIFY(!everything.next().endsWith(QStringLiteral("/PWNED")));
        QCOMPARE(clone.world
                     .runGit({ QStringLiteral("-C"), clone.projectPath() + QLatin1Char('/') + option,
                         QStringLiteral("config"), QStringLiteral("core.fsmonitor") })
                     .exitCode,
            1);
    }

    // The cancel stops the script and the git it started at once; nothing
    // follows the cancelled event. A cancel that comes while the script is
    // starting (its start not yet reported) stops it too, as soon as it runs.
    // Once git has ended (and removed its partial repository, as the real
    // one does), the folders the script made are gone, while what was there
    // before stays.
    void cancelDuringTheScript_data()
    {
        QTest::addColumn<bool>("whileStarting");
        QTest::addColumn<bool>("folderWasThere");
        QTest::newRow("while git runs") << false << false;
        QTest::newRow("while git runs, the project folder there before") << false << true;
        QTest::newRow("while the script starts") << true << false;
    }
    void cancelDuringTheScript()
    {
        QFETCH(bool, whileStarting);
        QFETCH(bool, folderWasThere);
        CloneWorld clone;
        clone.setRepositories({ repo(QStringLiteral("api")) }, QStringLiteral("g"));
        if (folderWasThere)
            writeFile(clone.projectPath() + QStringLiteral("/notes.txt"));
        const QString pidFile = clone.world.kit.root() + QStringLiteral("/hanging.pid");
        const QString ranToItsEnd = clone.world.kit.root() + QStringLiteral("/git-ended");
        clone.world.kit.makeFile(clone.world.kit.binFolder() + QStringLiteral("/git"),
            QStringLiteral("#!/bin/bash\n[ -e '%1' ] && exit 0\n%3"
                           "/bin/mkdir -p \"${@: -1}/.git\"\necho $$ > '%1'\n/bin/sleep 30 & wait $!\necho > '%2'\n")
                .arg(pidFile, ranToItsEnd, FakeToolKit::gitCloneCleanupOnSigterm)
                .toUtf8(),
            true);
        // The last event before the script starts; the script is started in
        // the same turn of the event loop, its start is reported in a later one.
        const QString beforeTheScript = clone.texts->local_clone_progress(1, QStringLiteral("g"));

        int afterCancel = -1;
        const QList<ToolInstallProgress> events = clone.clone(
            QStringLiteral("glpat-x"), [&](const ToolInstallSession& session, const ToolInstallProgress& event) {
                if (afterCancel >= 0) {
                    ++afterCancel;
                    return;
                }
                const bool now = whileStarting ? event.message() == beforeTheScript
                                               : event.message().startsWith(QStringLiteral("Klonen: "));
                if (now) {
                    if (!whileStarting)
                        QTRY_VERIFY(QFile::exists(pidFile));
                    session.cancel();
                    afterCancel = 0;
                }
            });
        QCOMPARE(events.last().state(), DeveloperToolInstallState::cancelled);
        QCOMPARE(events.last().message(), clone.texts->local_clone_cancelled());
        QCOMPARE(afterCancel, 1); // the cancelled event itself, then the end
        QVERIFY(!QFile::exists(ranToItsEnd));
        if (!whileStarting) {
            QCOMPARE(stepsOf(events.last()).value(QStringLiteral("repo:api")), Status::running);
            QVERIFY(QFile::exists(pidFile));
        }
        if (QFile::exists(pidFile)) {
            const qint64 hanging = clone.world.readFile(pidFile).trimmed().toLongLong();
            QVERIFY(hanging > 0);
            QVERIFY(!FakeToolKit::processIsAlive(hanging));
        }
        if (folderWasThere) {
            QCOMPARE(QDir(clone.projectPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                QStringList { QStringLiteral("notes.txt") });
        } else {
            QVERIFY(!QFileInfo::exists(clone.projectPath()));
        }
        QCOMPARE(clone.cvCalls, 0);
    }

    // A cancel while the real git clones (it hangs in its fetch): git
    // removes the partial repository it was making, and the cancel removes
    // the folders the script made as far as they are empty, deepest first.
    // What the user put there meanwhile stays, and so does what was there
    // before.
    void aCancelRemovesOnlyWhatTheCloneMade_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("staying"); // relative to the project folder
        QTest::addColumn<QString>("gone"); // relative to the home folder
        const QString slow = QStringLiteral("work space/it's/acme/shop/slow");
        QTest::newRow("the user's file in another repository's folder")
            << QStringLiteral("file") << QStringList { QStringLiteral("notes.txt"), QStringLiteral("api/mine.txt") }
            << slow;
        QTest::newRow("the user's own checkout moved into place")
            << QStringLiteral("checkout")
            << QStringList { QStringLiteral("api/.git/HEAD"), QStringLiteral("api/README.md") } << slow;
        QTest::newRow("a file in the project folder the script made")
            << QStringLiteral("fileInTheProjectFolder") << QStringList { QStringLiteral("mine.txt") } << slow;
        QTest::newRow("parents the script made go")
            << QStringLiteral("parents") << QStringList {} << QStringLiteral("work space/it's");
        QTest::newRow("what was there before stays")
            << QStringLiteral("before")
            << QStringList { QStringLiteral("slow"), QStringLiteral("file"), QStringLiteral("link/mine.txt"),
                   QStringLiteral("notes.txt") }
            << QString();
    }
    void aCancelRemovesOnlyWhatTheCloneMade()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, staying);
        QFETCH(QString, gone);
        CloneWorld clone;
        const QString home = clone.world.kit.home();
        const QString project = clone.projectPath();
        for (const QString& remote : { QStringLiteral("g/slow"), QStringLiteral("g/api") })
            clone.addRemote(remote);
        clone.setRepositories({ repo(QStringLiteral("slow")), repo(QStringLiteral("api")) }, QStringLiteral("g"));
        clone.hangWhenFetching(QStringLiteral("g/slow"));
        // The workspace folder is there; the folders below it come with the
        // script, unless a row puts the project folder there before.
        QVERIFY(QFileInfo(clone.world.workspaceRoot).absoluteDir().exists());
        QVERIFY(!QFileInfo::exists(clone.world.workspaceRoot));
        if (kind != QLatin1String("parents") && kind != QLatin1String("fileInTheProjectFolder"))
            writeFile(project + QStringLiteral("/notes.txt"));
        if (kind == QLatin1String("checkout")) {
            clone.world.runGit({ QStringLiteral("clone"), QStringLiteral("-q"),
                clone.remotes + QStringLiteral("/g/api.git"), home + QStringLiteral("/my-api") });
            writeFile(home + QStringLiteral("/my-api/README.md"));
        }
        if (kind == QLatin1String("before")) {
            // Before the repository git hangs in (an empty folder, where
            // git clones into): a file, a link to a folder of the user's,
            // a link to nothing.
            clone.setRepositories({ repo(QStringLiteral("file")), repo(QStringLiteral("link")),
                                      repo(QStringLiteral("dangling")), repo(QStringLiteral("slow")) },
                QStringLiteral("g"));
            QVERIFY(QDir().mkpath(project + QStringLiteral("/slow")));
            writeFile(project + QStringLiteral("/file"));
            writeFile(home + QStringLiteral("/mine/mine.txt"));
            QVERIFY(QFile::link(home + QStringLiteral("/mine"), project + QStringLiteral("/link")));
            QVERIFY(QFile::link(home + QStringLiteral("/nothing"), project + QStringLiteral("/dangling")));
        }

        const ToolInstallSession session
            = clone.cloner.cloneProjectGroup(clone.project(), QStringLiteral("glpat-x"), *clone.texts);
        QCoro::Task<QList<ToolInstallProgress>> reading = clone.read(session, {});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(clone.hangingPidFile()), 30000);
        QVERIFY(QFileInfo(project + QStringLiteral("/slow/.git")).isDir());
        // Meanwhile, while git hangs in slow:
        if (kind == QLatin1String("file") || kind == QLatin1String("fileInTheProjectFolder")) {
            writeFile(project + QLatin1Char('/') + staying.last());
        } else if (kind == QLatin1String("checkout")) {
            QVERIFY(QDir().rename(home + QStringLiteral("/my-api"), project + QStringLiteral("/api")));
        }
        session.cancel();
        const QList<ToolInstallProgress> events = awaitTask(std::move(reading), std::chrono::seconds(60));

        QCOMPARE(events.last().state(), DeveloperToolInstallState::cancelled);
        QVERIFY(!FakeToolKit::processIsAlive(clone.world.readFile(clone.hangingPidFile()).trimmed().toLongLong()));
        for (const QString& path : staying)
            QVERIFY2(QFileInfo::exists(project + QLatin1Char('/') + path), qPrintable(path));
        if (!gone.isEmpty())
            QVERIFY2(!QFileInfo::exists(home + QLatin1Char('/') + gone), qPrintable(gone));
        if (kind == QLatin1String("parents"))
            QVERIFY(QFileInfo(home + QStringLiteral("/work space")).isDir());
        if (kind == QLatin1String("before")) {
            // git emptied the folder it cloned into; the links are links still.
            QCOMPARE(QDir(project + QStringLiteral("/slow"))
                         .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                QStringList {});
            QVERIFY(QFileInfo(project + QStringLiteral("/file")).isFile());
            QVERIFY(QFileInfo(project + QStringLiteral("/link")).isSymLink());
            QCOMPARE(
                QDir(home + QStringLiteral("/mine")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                QStringList { QStringLiteral("mine.txt") });
            QVERIFY(QFileInfo(project + QStringLiteral("/dangling")).isSymLink());
            QVERIFY(!QFileInfo::exists(home + QStringLiteral("/nothing")));
        }
    }

    // A clone of the folder another clone works in, named through a link,
    // or of another project's folder inside or around it, waits: its script
    // starts only once the other's script has ended or been cancelled, so
    // the two never clone into the same folders at once (and the cancel
    // removes nothing of the later clone). A cancel while it waits ends it.
    void clonesOfOneFolderUnderOtherNamesTakeTurns_data()
    {
        QTest::addColumn<QString>("second"); // link, inside, around
        QTest::addColumn<QString>("ending"); // first cancelled, first ends, second cancelled
        QTest::newRow("the same folder through a link, the first cancelled")
            << QStringLiteral("link") << QStringLiteral("first cancelled");
        QTest::newRow("the same folder through a link, the first ends")
            << QStringLiteral("link") << QStringLiteral("first ends");
        QTest::newRow("the same folder through a link, the second cancelled while it waits")
            << QStringLiteral("link") << QStringLiteral("second cancelled");
        QTest::newRow("a project folder inside, the first cancelled")
            << QStringLiteral("inside") << QStringLiteral("first cancelled");
        QTest::newRow("a project folder around, the first ends")
            << QStringLiteral("around") << QStringLiteral("first ends");
    }
    void clonesOfOneFolderUnderOtherNamesTakeTurns()
    {
        QFETCH(QString, second);
        QFETCH(QString, ending);
        CloneWorld clone;
        const QString home = clone.world.kit.home();
        const QString project = clone.projectPath();
        for (const QString& remote : { QStringLiteral("g/slow"), QStringLiteral("g/api"), QStringLiteral("h/core") })
            clone.addRemote(remote);
        clone.hangWhenFetching(QStringLiteral("g/slow"));
        writeFile(project + QStringLiteral("/notes.txt"));
        QVERIFY(QFile::link(clone.world.workspaceRoot + QStringLiteral("/acme"), home + QStringLiteral("/ws")));
        // The project p2, another one whose folder is the repository folder api.
        corvane::session::UserProject inner;
        inner.id = QStringLiteral("p2");
        inner.accessLevel = QStringLiteral("developer");
        clone.world.backend.userProjects.append(inner);
        WorkspaceProject::Fields innerFields;
        innerFields.id = QStringLiteral("p2");
        innerFields.name = QStringLiteral("Core");
        innerFields.slug = QStringLiteral("core");
        innerFields.organizationSlug = QStringLiteral("acme");
        innerFields.localPath = project + QStringLiteral("/api");
        const WorkspaceProject innerProject(innerFields);

        // The first clone hangs in slow: the project's own (with api), or,
        // for a project around, the inner project's.
        const bool firstIsInner = second == QLatin1String("around");
        if (firstIsInner) {
            clone.setRepositories({ repo(QStringLiteral("slow")) }, QStringLiteral("g"), QStringLiteral("p2"));
        } else {
            clone.setRepositories({ repo(QStringLiteral("slow")), repo(QStringLiteral("api")) }, QStringLiteral("g"));
        }
        // Both sessions' events as they come, "first: …" or "second: …".
        const auto record = std::make_shared<QStringList>();
        const QStringList& order = *record;
        const auto recordAs = [record](const QString& who) {
            return [record, who](const ToolInstallProgress& event) {
                record->append(who + QStringLiteral(": ") + event.message());
            };
        };
        const ToolInstallSession first = clone.cloner.cloneProjectGroup(
            firstIsInner ? innerProject : clone.project(), QStringLiteral("glpat-x"), *clone.texts);
        QCoro::Task<QList<ToolInstallProgress>> readingFirst = clone.read(first, recordAs(QStringLiteral("first")));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(clone.hangingPidFile()), 30000);

        // The second clone: of api alone, of the inner project's core, or of
        // core into the project around.
        WorkspaceProject secondProject;
        if (second == QLatin1String("link")) {
            clone.setRepositories({ repo(QStringLiteral("api")) }, QStringLiteral("g"));
            secondProject = clone.project(home + QStringLiteral("/ws/shop"));
        } else if (second == QLatin1String("inside")) {
            clone.setRepositories({ repo(QStringLiteral("core")) }, QStringLiteral("h"), QStringLiteral("p2"));
            secondProject = innerProject;
        } else {
            clone.setRepositories({ repo(QStringLiteral("core")) }, QStringLiteral("h"));
            secondProject = clone.project();
        }
        const ToolInstallSession other
            = clone.cloner.cloneProjectGroup(secondProject, QStringLiteral("glpat-x"), *clone.texts);
        QCoro::Task<QList<ToolInstallProgress>> readingSecond = clone.read(other, recordAs(QStringLiteral("second")));
        // Its first word after the plan says whether it waits or runs.
        const auto scriptLine = [](const QString& entry) {
            return entry.startsWith(QStringLiteral("second: Klonen: "))
                || entry.startsWith(QStringLiteral("second: Aktualisiere: "));
        };
        const QString heldFolder = QFileInfo(firstIsInner ? innerProject.localPath() : project).canonicalFilePath();
        const QString waiting = QStringLiteral("second: Ein anderer Klon arbeitet im Ordner %1; dieser Klon beginnt, "
                                               "sobald jener endet.")
                                    .arg(heldFolder);
        QTRY_VERIFY_WITH_TIMEOUT(
            order.contains(waiting) || std::any_of(order.cbegin(), order.cend(), scriptLine), 30000);
        QVERIFY2(order.contains(waiting), qPrintable(order.join(QLatin1Char('\n'))));
        QVERIFY(!std::any_of(order.cbegin(), order.cend(), scriptLine));

        const qint64 hanging = clone.world.readFile(clone.hangingPidFile()).trimmed().toLongLong();
        if (ending == QLatin1String("second cancelled")) {
            other.cancel();
            const QList<ToolInstallProgress> otherEvents
                = awaitTask(std::move(readingSecond), std::chrono::seconds(60));
            QCOMPARE(otherEvents.last().state(), DeveloperToolInstallState::cancelled);
            QVERIFY(FakeToolKit::processIsAlive(hanging)); // the first still clones
            first.cancel();
            QCOMPARE(awaitTask(std::move(readingFirst), std::chrono::seconds(60)).last().state(),
                DeveloperToolInstallState::cancelled);
            QVERIFY(!std::any_of(order.cbegin(), order.cend(), scriptLine));
            QVERIFY(!QFileInfo::exists(project + QStringLiteral("/api")));
            return;
        }
        if (ending == QLatin1String("first cancelled"))
            first.cancel();
        else
            QCOMPARE(::kill(pid_t(hanging), SIGTERM), 0); // its fetch fails, its script goes on
        const QList<ToolInstallProgress> firstEvents = awaitTask(std::move(readingFirst), std::chrono::seconds(60));
        const QList<ToolInstallProgress> otherEvents = awaitTask(std::move(readingSecond), std::chrono::seconds(60));
        QCOMPARE(firstEvents.last().state(),
            ending == QLatin1String("first cancelled") ? DeveloperToolInstallState::cancelled
                                                       : DeveloperToolInstallState::failure);
        QCOMPARE(otherEvents.last().state(), DeveloperToolInstallState::success);

        // The second script's first line comes after the first's script:
        // after its cancelled event, or the step that follows its script.
        const QString firstScriptOver = ending == QLatin1String("first cancelled")
            ? QStringLiteral("first: ") + clone.texts->local_clone_cancelled()
            : QStringLiteral("first: ") + clone.texts->local_clone_install_cv_cli();
        const qsizetype over = order.indexOf(firstScriptOver);
        const auto started = std::find_if(order.cbegin(), order.cend(), scriptLine);
        QVERIFY(over >= 0);
        QVERIFY2(started != order.cend() && started - order.cbegin() > over, qPrintable(order.join(QLatin1Char('\n'))));
        // The second clone's repository stays, whatever the first's end.
        const QString secondRepository = second == QLatin1String("link") ? QStringLiteral("api/.git/HEAD")
            : second == QLatin1String("inside")                          ? QStringLiteral("api/core/.git/HEAD")
                                                                         : QStringLiteral("core/.git/HEAD");
        QVERIFY2(QFileInfo::exists(project + QLatin1Char('/') + secondRepository), qPrintable(secondRepository));
    }

    // Two clones of one project at once (a second press, the workspace
    // agent): the later script waits until the earlier one has ended, so
    // it finds the repository and updates it instead of cloning into the
    // same folder at the same time.
    void twoClonesOfOneProjectTakeTurns()
    {
        CloneWorld clone;
        clone.setRepositories({ repo(QStringLiteral("api")) }, QStringLiteral("g"));
        const QString busy = clone.world.kit.root() + QStringLiteral("/clone-busy");
        const QString overlap = clone.world.kit.root() + QStringLiteral("/overlap");
        clone.world.kit.linkRealTools({ QStringLiteral("sleep"), QStringLiteral("touch"), QStringLiteral("rm") });
        clone.world.kit.makeFile(clone.world.kit.binFolder() + QStringLiteral("/git"),
            QStringLiteral("#!/bin/bash\n"
                           "case \" $* \" in *\" clone \"*)\n"
                           "  [ -e '%1' ] && touch '%2'\n"
                           "  touch '%1'; sleep 0.5; for a; do last=\"$a\"; done\n"
                           "  mkdir -p \"$last/.git\"; rm -f '%1' ;;\n"
                           "esac\n"
                           "exit 0\n")
                .arg(busy, overlap)
                .toUtf8(),
            true);
        const ToolInstallSession first
            = clone.cloner.cloneProjectGroup(clone.project(), QStringLiteral("glpat-x"), *clone.texts);
        const ToolInstallSession second
            = clone.cloner.cloneProjectGroup(clone.project(), QStringLiteral("glpat-x"), *clone.texts);
        const QList<ToolInstallProgress> firstEvents = awaitTask(clone.read(first, {}), std::chrono::seconds(60));
        const QList<ToolInstallProgress> secondEvents = awaitTask(clone.read(second, {}), std::chrono::seconds(60));
        QCOMPARE(firstEvents.last().state(), DeveloperToolInstallState::success);
        QCOMPARE(secondEvents.last().state(), DeveloperToolInstallState::success);
        QVERIFY(!QFile::exists(overlap));
        // Whichever got its turn first cloned; the other found the clone and
        // updated it (on a loaded machine the second may come first).
        const QString update = QStringLiteral("Aktualisiere: api");
        QVERIFY(messagesOf(firstEvents).contains(update) != messagesOf(secondEvents).contains(update));
    }

    // Names that map to one folder ("web/app" and "web-app", one name under
    // two group paths): the later repository is not cloned, so it never
    // re-points the earlier one's origin and fetches into it.
    void twoRepositoriesNeverShareAFolder()
    {
        CloneWorld clone;
        for (const QString& path : { QStringLiteral("g/web/app"), QStringLiteral("g/web-app"), QStringLiteral("a/app"),
                 QStringLiteral("b/app") })
            clone.addRemote(path);
        clone.setRepositories({ repo(QStringLiteral("web/app")), repo(QStringLiteral("web-app")),
                                  repo(QStringLiteral("app"), { { "gitlabPath", "a/app" } }),
                                  repo(QStringLiteral("app"), { { "gitlabPath", "b/app" } }) },
            QStringLiteral("g"));

        for (int run = 0; run < 2; ++run) {
            const QList<ToolInstallProgress> events = clone.clone();
            const QStringList messages = messagesOf(events);
            QVERIFY(messages.contains(QStringLiteral("Die Repositories g/web/app und g/web-app würden beide im Ordner "
                                                     "web-app landen; g/web-app wird nicht geklont.")));
            QVERIFY(messages.contains(QStringLiteral(
                "Die Repositories a/app und b/app würden beide im Ordner app landen; b/app wird nicht geklont.")));
            QCOMPARE(events.last().state(), DeveloperToolInstallState::failure);
            QCOMPARE(events.last().message(), clone.texts->local_clone_incomplete());
            const QHash<QString, Status> steps = stepsOf(events.last());
            QCOMPARE(steps.value(QStringLiteral("repo:web-app")), Status::done);
            QCOMPARE(steps.value(QStringLiteral("repo:app")), Status::done);
            QCOMPARE(steps.size(), 6);
            QCOMPARE(
                clone.originOf(QStringLiteral("web-app")), QStringLiteral("https://git.example.test/g/web/app.git"));
            QCOMPARE(clone.originOf(QStringLiteral("app")), QStringLiteral("https://git.example.test/a/app.git"));
        }
    }

    // A folder whose origin is another repository is left as it is: its
    // step fails with a message, nothing is fetched into it.
    void aFolderOfAnotherRepositoryIsLeftAlone()
    {
        CloneWorld clone;
        clone.addRemote(QStringLiteral("g/api"));
        clone.addRemote(QStringLiteral("other/thing"));
        const QString folder = clone.projectPath() + QStringLiteral("/api");
        clone.world.runGit({ QStringLiteral("clone"), QStringLiteral("-q"),
            QStringLiteral("https://git.example.test/other/thing.git"), folder });
        QCOMPARE(clone.originOf(QStringLiteral("api")), QStringLiteral("https://git.example.test/other/thing.git"));
        const QByteArray configBefore = clone.world.readFile(folder + QStringLiteral("/.git/config"));
        clone.setRepositories({ repo(QStringLiteral("api")) }, QStringLiteral("g"));

        const QList<ToolInstallProgress> events = clone.clone();
        const QStringList messages = messagesOf(events);
        QVERIFY(messages.contains(
            QStringLiteral("Der Ordner api gehört zu einem anderen Repository und bleibt unverändert.")));
        QVERIFY(messages.contains(QStringLiteral("Aktualisieren fehlgeschlagen: api")));
        QCOMPARE(stepsOf(events.last()).value(QStringLiteral("repo:api")), Status::failed);
        QCOMPARE(events.last().state(), DeveloperToolInstallState::failure);
        QCOMPARE(clone.world.readFile(folder + QStringLiteral("/.git/config")), configBefore);
        QVERIFY(!clone.world.recordedGitArguments().contains(QStringLiteral("fetch")));
    }

    // The token reaches the workspace helper alone: not a plain-text helper
    // of the system configuration, one the user adds to ~/.gitconfig after
    // the scope block, or one in a repository's own configuration. Git
    // stores a credential with every helper after each authenticated
    // fetch; "git credential approve" does the same.
    void noLaterCredentialHelperSeesTheToken()
    {
        const QString secret = QStringLiteral("glpat-plain-text-canary-1618");
        auto appStore = std::make_shared<FileStoreInHome>();
        CloneWorld clone(appStore);
        FakeToolKit& kit = clone.world.kit;
        appStore->file = std::make_unique<corvane::core::FileCredentialStore>(
            kit.home() + QStringLiteral("/.config/corvane/credentials.json"));
        // No keyring: the helper program and the app share the user-only
        // file store, the one file that may hold the token.
        kit.setEnvironmentValue(
            QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/corvane-test-bus"));
        const QString storeFile = kit.home() + QStringLiteral("/.config/corvane/credentials.json");
        const QString systemFile = kit.root() + QStringLiteral("/system-gitconfig");
        writeFile(systemFile,
            QStringLiteral("[credential]\n\thelper = store --file %1/system-store\n").arg(kit.home()).toUtf8());
        kit.removeEnvironmentValue(QStringLiteral("GIT_CONFIG_NOSYSTEM"));
        kit.setEnvironmentValue(QStringLiteral("GIT_CONFIG_SYSTEM"), systemFile);
        clone.addRemote(QStringLiteral("g/api"));
        clone.addRemote(QStringLiteral("g/web"));
        // "web" is there already, with a helper of its own.
        const QString web = clone.projectPath() + QStringLiteral("/web");
        clone.world.runGit({ QStringLiteral("clone"), QStringLiteral("-q"),
            QStringLiteral("https://git.example.test/g/web.git"), web });
        clone.world.runGit({ QStringLiteral("-C"), web, QStringLiteral("config"), QStringLiteral("credential.helper"),
            QStringLiteral("store --file ") + kit.home() + QStringLiteral("/local-store") });

        awaitTask(clone.world.token.storeGitAccessTokenLocally(secret, QStringLiteral("dev@example.test")),
            std::chrono::seconds(60));
        // Later, the user's ordinary plain-text helper: after the block.
        clone.world.runGit({ QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("credential.helper"),
            QStringLiteral("store") });
        clone.setRepositories({ repo(QStringLiteral("api")), repo(QStringLiteral("web")) }, QStringLiteral("g"));
        QCOMPARE(clone.clone().last().state(), DeveloperToolInstallState::success);

        const QByteArray credential
            = QStringLiteral("protocol=https\nhost=git.example.test\nusername=dev@example.test\npassword=%1\n\n")
                  .arg(secret)
                  .toUtf8();
        for (const QString& repository : { clone.projectPath() + QStringLiteral("/api"), web }) {
            const GitTestWorld::GitResult approved = clone.world.runGit(
                { QStringLiteral("credential"), QStringLiteral("approve") }, repository, credential);
            QCOMPARE(approved.exitCode, 0);
            // Git finds it there, through the workspace helper.
            kit.setEnvironmentValue(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
            const GitTestWorld::GitResult filled
                = clone.world.runGit({ QStringLiteral("credential"), QStringLiteral("fill") }, repository,
                    "protocol=https\nhost=git.example.test\n\n");
            QVERIFY(filled.standardOutput.contains("password=" + secret.toUtf8()));
        }
        QCOMPARE(clone.world.filesHolding(secret.toUtf8()), QStringList { storeFile });
    }

    void checksBeforeAnything_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("not a member") << "member";
        QTest::newRow("cloud-synced root") << "cloud";
        QTest::newRow("no git") << "git";
        QTest::newRow("blank token") << "token";
        QTest::newRow("backend refuses the list") << "refused";
        QTest::newRow("list cannot be loaded") << "failing";
        QTest::newRow("empty list") << "empty";
    }
    void checksBeforeAnything()
    {
        QFETCH(QString, situation);
        CloneWorld clone;
        clone.setRepositories({ repo(QStringLiteral("api")) });
        QString token = QStringLiteral("glpat-x");
        QString expected;
        const corvane::l10n::AppLocalizations& texts = *clone.texts;
        if (situation == QLatin1String("member")) {
            clone.world.backend.userProjects.first().accessLevel.reset();
            expected = texts.local_clone_membership_required_body(QStringLiteral("Shop"));
        } else if (situation == QLatin1String("cloud")) {
            clone.cloudSynced = true;
            clone.world.removeGit(); // the cloud folder is told first
            expected = texts.local_clone_icloud_blocked();
        } else if (situation == QLatin1String("git")) {
            clone.world.removeGit();
            token.clear(); // Git is told first
            expected = texts.local_clone_git_required();
        } else if (situation == QLatin1String("token")) {
            token = QStringLiteral("   ");
            expected = texts.local_clone_git_token_missing();
        } else if (situation == QLatin1String("refused")) {
            clone.world.backend.refusingProjects.insert(
                QStringLiteral("p1"), QStringLiteral("Kein Zugriff auf das Projekt."));
            expected = QStringLiteral("Kein Zugriff auf das Projekt.");
        } else if (situation == QLatin1String("failing")) {
            clone.world.backend.failingProjects.insert(QStringLiteral("p1"));
            expected = texts.local_clone_load_repos_failed(QStringLiteral("Backend nicht erreichbar."));
        } else {
            clone.setRepositories({});
            expected = texts.local_clone_no_repositories();
        }

        const QList<ToolInstallProgress> events = clone.clone(token);
        QCOMPARE(events.last().state(), DeveloperToolInstallState::failure);
        QCOMPARE(events.last().message(), expected);
        QCOMPARE(clone.world.backend.projectRefreshes, 1);
        const bool listAsked = situation == QLatin1String("refused") || situation == QLatin1String("failing")
            || situation == QLatin1String("empty");
        QCOMPARE(clone.world.backend.fetchedProjects.size(), listAsked ? 1 : 0);
        if (listAsked)
            QCOMPARE(stepsOf(events.last()).value(QStringLiteral("load-repos")), Status::failed);
        QCOMPARE(clone.cvCalls, 0);
    }

    void configurationLinks()
    {
        CloneWorld clone;
        clone.addRemote(QStringLiteral("g/api"));
        clone.setRepositories({ repo(QStringLiteral("api")) }, QStringLiteral("g"));
        const QString project = clone.projectPath();
        const QString local = project + QStringLiteral("/local-configuration");
        QDir().mkpath(local + QStringLiteral("/.git"));
        QDir().mkpath(local + QStringLiteral("/scripts"));
        QDir().mkpath(local + QStringLiteral("/B-dir"));
        writeFile(local + QStringLiteral("/.env"));
        writeFile(local + QStringLiteral("/a.txt"));
        QVERIFY(QFile::link(QStringLiteral("local-configuration/scripts"), project + QStringLiteral("/scripts")));

        for (int round = 0; round < 2; ++round) {
            const QList<ToolInstallProgress> events = clone.clone();
            QCOMPARE(events.last().state(), DeveloperToolInstallState::success);
            const QStringList messages = messagesOf(events);
            const qsizetype first = messages.indexOf(QStringLiteral("OK .env -> local-configuration/.env"));
            QVERIFY(first > 0);
            QCOMPARE(messages.mid(first, 3),
                QStringList({ QStringLiteral("OK .env -> local-configuration/.env"),
                    QStringLiteral("OK a.txt -> local-configuration/a.txt"),
                    QStringLiteral("OK B-dir -> local-configuration/B-dir") }));
            QCOMPARE(messages.contains(QStringLiteral("Entfernt: veralteter Link scripts")), round == 0);
            QCOMPARE(QFileInfo(project + QStringLiteral("/.env")).symLinkTarget(), local + QStringLiteral("/.env"));
            QCOMPARE(QFile(project + QStringLiteral("/B-dir")).symLinkTarget(), local + QStringLiteral("/B-dir"));
            QVERIFY(!QFileInfo::exists(project + QStringLiteral("/scripts")));
            QVERIFY(!QFileInfo(project + QStringLiteral("/.git")).exists());
        }
        // The link's target is relative: the project folder can move.
        char target[256] = {};
        const QByteArray linkPath = QFile::encodeName(project + QStringLiteral("/.env"));
        const ssize_t length = ::readlink(linkPath.constData(), target, sizeof(target) - 1);
        QCOMPARE(QByteArray(target, int(length)), QByteArray("local-configuration/.env"));

        // A file of that name is never replaced: the linking stops there.
        QFile::remove(project + QStringLiteral("/.env"));
        writeFile(project + QStringLiteral("/.env"), "mine\n");
        const QList<ToolInstallProgress> events = clone.clone();
        QVERIFY(messagesOf(events).contains(
            QStringLiteral("Abbruch: %1/.env existiert bereits und ist kein Link.").arg(project)));
        QCOMPARE(events.last().message(), clone.texts->local_clone_incomplete());
        QCOMPARE(stepsOf(events.last()).value(QStringLiteral("config-links")), Status::failed);
        QCOMPARE(clone.world.readFile(project + QStringLiteral("/.env")), QByteArray("mine\n"));
    }

    void linkingWithoutAFolderOrEntries()
    {
        QTemporaryDir project;
        QStringList log;
        const ProjectConfigurationLinks::Log record = [&log](const QString& message) { log.append(message); };
        QCOMPARE(ProjectConfigurationLinks::linkLocalConfigurationEntries(record, project.path()), 0);
        QCOMPARE(
            log, QStringList({ QStringLiteral("local-configuration nicht gefunden – Links werden übersprungen.") }));
        QDir().mkpath(project.path() + QStringLiteral("/local-configuration/.git"));
        log.clear();
        QCOMPARE(ProjectConfigurationLinks::linkLocalConfigurationEntries(record, project.path()), 0);
        QCOMPARE(log, QStringList({ QStringLiteral("Keine Einträge in local-configuration gefunden.") }));
        QCOMPARE(ProjectConfigurationLinks::basename(QStringLiteral("a\\b/c")), QStringLiteral("c"));
    }

    void cvCliFailureIsOnlyANotice()
    {
        CloneWorld clone;
        clone.cvInstalled = false;
        clone.addRemote(QStringLiteral("g/api"));
        clone.setRepositories({ repo(QStringLiteral("api")) }, QStringLiteral("g"));
        const QList<ToolInstallProgress> events = clone.clone();
        QVERIFY(messagesOf(events).contains(clone.texts->local_clone_cv_cli_failed()));
        QCOMPARE(events.last().state(), DeveloperToolInstallState::success);
    }
};

CORVANE_TEST_MAIN(TestProjectClone)
#include "tst_project_clone.moc"
