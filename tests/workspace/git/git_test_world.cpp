#include "git_test_world.h"

#include "support/await_task.h"

#include "core/secure_store/memory_credential_store.h"
#include "workspace/git/git_scope_block.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace corvane::testing {

namespace {

std::shared_ptr<core::SecureCredentialStore> orMemory(std::shared_ptr<core::SecureCredentialStore> store)
{
    return store ? std::move(store) : std::make_shared<core::MemoryCredentialStore>();
}

} // namespace

GitTestWorld::GitTestWorld(std::shared_ptr<core::SecureCredentialStore> credentialStore)
    : store(orMemory(std::move(credentialStore)))
    , workspaceRoot(kit.home() + QStringLiteral("/work space"))
    , gitlabConfig(backend)
    , lookup(kit.processContext())
    , git(lookup)
    , setup(git, helperProgram(), [this] { return workspaceRoot; })
    , token(git, setup, gitlabConfig, backend, *store, [] { return QStringLiteral("test-host"); })
{
    const QString realGit = QStandardPaths::findExecutable(QStringLiteral("git"));
    if (realGit.isEmpty())
        qFatal("GitTestWorld: git is not on this machine");
    const QString log = kit.root() + QStringLiteral("/git-arguments.log");
    const QString wrapper
        = QStringLiteral("#!/bin/bash\nprintf '%s\\n' \"$@\" >> '%1'\nexec '%2' \"$@\"\n").arg(log, realGit);
    kit.makeFile(QStringLiteral("/usr/bin/git"), wrapper.toUtf8(), true);
    kit.makeFile(kit.binFolder() + QStringLiteral("/git"), wrapper.toUtf8(), true);
    kit.linkRealTools({ QStringLiteral("mkdir") });
    kit.setEnvironmentValue(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    // The helper program reaches the keyring (when there is one) over the
    // test's session bus, and runs with the test's sanitizer settings.
    for (const char* name :
        { "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS" }) {
        if (qEnvironmentVariableIsSet(name))
            kit.setEnvironmentValue(QString::fromLatin1(name), qEnvironmentVariable(name));
    }
    QDir().mkpath(workspaceRoot);

    backend.baseUrl = server.baseUrl().toString();
    serveGitServer(webOrigin, server.url(QStringLiteral("/api/v4")).toString());
}

GitTestWorld::~GitTestWorld() = default;

QString GitTestWorld::helperProgram()
{
    return QStringLiteral(CORVANE_GIT_CREDENTIAL_HELPER);
}

QStringList GitTestWorld::filesHolding(const QByteArray& text) const
{
    QStringList found;
    for (const QString& folder : { kit.home(), kit.root() }) {
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                found.append(path);
        }
    }
    return found;
}

QString GitTestWorld::credentialWriterProgram()
{
    return QStringLiteral(CORVANE_TEST_CREDENTIAL_WRITER);
}

void GitTestWorld::serveGitServer(const QString& origin, const QString& apiBaseUrl)
{
    const QJsonObject config { { QStringLiteral("webOrigin"), origin }, { QStringLiteral("apiBaseUrl"), apiBaseUrl } };
    server.reply("GET", QStringLiteral("/auth/gitlab/config"), net::HttpResponse::json(200, QJsonDocument(config)));
}

void GitTestWorld::removeGit()
{
    QFile::remove(kit.path(QStringLiteral("/usr/bin/git")));
    QFile::remove(kit.binFolder() + QStringLiteral("/git"));
}

GitTestWorld::GitResult GitTestWorld::runGit(const QStringList& arguments, const QString& workingDirectory,
    const QByteArray& input, const std::optional<QProcessEnvironment>& environment) const
{
    QProcess process;
    process.setProcessEnvironment(environment.value_or(kit.environment()));
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStandardPaths::findExecutable(QStringLiteral("git")), arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        qFatal("GitTestWorld: git did not finish");
    return { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError() };
}

QString GitTestWorld::gitProgram() const
{
    return kit.path(QStringLiteral("/usr/bin/git"));
}

void GitTestWorld::syncScope() const
{
    awaitTask(setup.syncWorkspaceGitScope(gitProgram()));
}

void GitTestWorld::makeRepository(const QString& path) const
{
    QDir().mkpath(path);
    const QStringList identity { QStringLiteral("-c"), QStringLiteral("user.name=Fixture"), QStringLiteral("-c"),
        QStringLiteral("user.email=fixture@example.test") };
    runGit({ QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main"), path });
    QFile readme(path + QStringLiteral("/README.md"));
    if (!readme.open(QIODevice::WriteOnly) || readme.write("hello\n") != 6)
        qFatal("GitTestWorld: cannot write a fixture file");
    readme.close();
    runGit(identity + QStringList { QStringLiteral("-C"), path, QStringLiteral("add"), QStringLiteral(".") });
    runGit(identity
        + QStringList { QStringLiteral("-C"), path, QStringLiteral("commit"), QStringLiteral("-q"),
            QStringLiteral("-m"), QStringLiteral("first") });
}

QStringList GitTestWorld::includesOf(const QString& repository) const
{
    const GitResult values = runGit({ QStringLiteral("config"), QStringLiteral("--file"),
        repository + QStringLiteral("/.git/config"), QStringLiteral("--get-all"), QStringLiteral("include.path") });
    return QString::fromUtf8(values.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString GitTestWorld::includeValue() const
{
    return workspace::WorkspaceGitPaths::normalizeForGitConfig(setup.paths().configPath());
}

bool GitTestWorld::scopeBlockIsLast() const
{
    return readFile(setup.paths().globalConfigPath()).endsWith(workspace::GitScopeBlock::endMarker.toUtf8() + "\n");
}

std::unique_ptr<workspace::WorkspaceGitGuard> GitTestWorld::makeGuard(
    int depth, std::chrono::milliseconds settle, std::chrono::milliseconds unfinishedLineGrace)
{
    return std::make_unique<workspace::WorkspaceGitGuard>(
        git, setup, [this] { return gitlabConfig.knownWebOrigin(); }, [depth] { return depth; }, settle, nullptr,
        unfinishedLineGrace);
}

QStringList GitTestWorld::recordedGitArguments() const
{
    return QString::fromUtf8(readFile(kit.root() + QStringLiteral("/git-arguments.log"))).split(QLatin1Char('\n'));
}

QByteArray GitTestWorld::readFile(const QString& path) const
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace corvane::testing
