#include "workspace_git_guard.h"

#include "git_commands.h"
#include "git_config_file.h"
#include "git_scope_block.h"
#include "git_server_address.h"
#include "workspace_git_setup.h"

#include "core/app_exception.h"
#include "core/async.h"
#include "core/qb_logger.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <utility>

namespace corvane::workspace {

using core::QbLogger;

namespace {

bool isBelow(const QString& canonicalPath, const QString& canonicalRoot)
{
    return canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

} // namespace

WorkspaceGitGuard::WorkspaceGitGuard(const GitCommands& git, const WorkspaceGitSetup& setup,
    OriginSource gitServerOrigin, DepthSource repositoryDepth, std::chrono::milliseconds settleTime, QObject* parent,
    std::chrono::milliseconds unfinishedLineGrace)
    : QObject(parent)
    , m_git(git)
    , m_setup(setup)
    , m_gitServerOrigin(std::move(gitServerOrigin))
    , m_repositoryDepth(std::move(repositoryDepth))
    , m_childConfiguration([this] { return childEntries(); })
    , m_writes([this] { look(); })
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleTime);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        m_syncPending = true;
        m_adoptPending = true;
        runChecks();
    });
    m_unfinishedLine.setSingleShot(true);
    m_unfinishedLine.setInterval(unfinishedLineGrace);
    connect(&m_unfinishedLine, &QTimer::timeout, this, [this] {
        // Changed since: that change's sync looks at its own last line.
        if (!m_unfinishedText || readGlobalConfig() != m_unfinishedText)
            return;
        m_finishedLineText = std::exchange(m_unfinishedText, std::nullopt);
        m_syncPending = true;
        runChecks();
    });
}

WorkspaceGitGuard::~WorkspaceGitGuard()
{
    *m_alive = false;
}

bool WorkspaceGitGuard::managesGit() const
{
    return QFileInfo::exists(m_setup.paths().configPath());
}

QList<ChildGitConfiguration::Entry> WorkspaceGitGuard::childEntries() const
{
    const QString server = GitServerAddress::serverUrl(m_gitServerOrigin());
    if (server.isEmpty() || !managesGit())
        return {};
    // The empty entry clears every helper named before it for this URL (in
    // any file); then the app's helper alone answers there.
    const QString key = QStringLiteral("credential.%1.helper").arg(server);
    return { { key, QString() }, { key, m_setup.credentialHelperValue() } };
}

void WorkspaceGitGuard::start()
{
    m_started = true;
    watchPaths();
    m_seen = readGlobalConfig();
    // The set-up leaves a last line without a line end after the block as
    // it is: synced here, so that one that may give a credential setting
    // the last word is timed as after a write.
    m_syncPending = m_syncPending || (m_seen && GitScopeBlock::endsInAnUnfinishedLine(*m_seen));
    m_adoptPending = true;
    runChecks();
}

std::optional<QByteArray> WorkspaceGitGuard::readGlobalConfig() const
{
    // Unreadable (no regular file, too large): the sync that follows the
    // change says why.
    try {
        return GitConfigFile::read(m_setup.paths().globalConfigPath()).value_or(QByteArray());
    } catch (const core::AppException&) {
        return std::nullopt;
    }
}

void WorkspaceGitGuard::watchPaths()
{
    // The link itself in the home folder (made, removed or replaced), each
    // link on the way to the file and each folder on that way (a link
    // re-pointed, or replaced by a real folder; a folder removed and made
    // again), the file it leads to now where it is replaced by a
    // rename, and git's lock beside that (let go without a change). Renewed
    // at each change: the way may lead elsewhere now.
    const QString global = m_setup.paths().globalConfigPath();
    QStringList files = GitConfigFile::pathsOnTheWay(global);
    if (const QString lock = GitConfigFile::lockPath(global); !lock.isEmpty())
        files.append(lock);
    m_writes.watch(files);
}

void WorkspaceGitGuard::look()
{
    if (!m_started)
        return;
    watchPaths();
    std::optional<QByteArray> current = readGlobalConfig();
    // Unchanged (the app's own write, or another file of the folder).
    if (current == m_seen && !m_unsettled)
        return;
    m_seen = std::move(current);
    m_unfinishedLine.stop();
    // A file moved away or removed stays missing (a link may be on its way
    // in): there is nothing to move.
    if (!QFileInfo::exists(m_setup.paths().globalConfigPath()))
        return;
    // A burst of writes is synced once, after its last write.
    m_settle.start();
}

void WorkspaceGitGuard::runChecks()
{
    if (m_checking)
        return;
    core::spawnDetached(checkLoop(m_alive));
}

QCoro::Task<> WorkspaceGitGuard::checkLoop(std::shared_ptr<const bool> alive)
{
    m_checking = true;
    while (m_syncPending || m_adoptPending) {
        const bool sync = std::exchange(m_syncPending, false);
        m_adoptPending = false;
        if (sync)
            co_await syncScope(alive);
        if (!*alive)
            co_return;
        try {
            co_await adopt(alive);
        } catch (...) {
            QbLogger::error(QStringLiteral("[DeveloperWorkspace] The repositories below the workspace root could not "
                                           "be checked"),
                std::current_exception());
        }
        if (!*alive)
            co_return;
        Q_EMIT checked();
    }
    m_checking = false;
}

QCoro::Task<> WorkspaceGitGuard::check()
{
    co_await syncScope(m_alive);
    if (*m_alive)
        co_await adopt(m_alive);
}

QCoro::Task<> WorkspaceGitGuard::syncScope(std::shared_ptr<const bool> alive)
{
    if (!managesGit())
        co_return;
    std::exception_ptr failure;
    std::optional<WorkspaceGitSetup::ScopeSync> left;
    try {
        // Without git nothing reads the file, and nothing can tell whether
        // git would.
        const std::optional<QString> git = co_await m_git.resolveGit();
        if (!*alive)
            co_return;
        if (git)
            left = co_await m_setup.syncWorkspaceGitScope(
                *git, WorkspaceGitSetup::MissingGlobalConfig::leave, WorkspaceGitSetup::UnfinishedLine::anywhere,
                std::exchange(m_finishedLineText, std::nullopt));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_return;
    if (!failure) {
        m_failureLogged = false;
    } else if (!m_failureLogged) {
        // Once until a write succeeds again: each later change would fail
        // the same way. The file stays as it is; its next change is tried.
        QbLogger::error(QStringLiteral("[DeveloperWorkspace] ~/.gitconfig was left as it is; the workspace scope "
                                       "block may not be its last section"),
            failure);
        m_failureLogged = true;
    }
    // The app's own write replaced the file: it is watched anew, and its
    // text is what the next change is compared with (the write's own event
    // then starts nothing). A write of someone else's since then differs
    // from it, and its event is taken; so is every next event where the file
    // was left to another writer.
    m_unsettled = left && !left->settled;
    // An unfinished last line is waited for until it ends, however long its
    // writer pauses, but one that may give a credential helper or its
    // settings the last word (and that no writer holds open) is looked at
    // again after the grace, and taken as finished when nothing changed
    // meanwhile: the token reaching the user's helper weighs more than a
    // line split in the rare writer that pauses longer than that.
    if (left && left->unfinishedCredentialLine) {
        m_unfinishedText = left->text;
        m_unfinishedLine.start();
    } else {
        m_unfinishedText.reset();
        m_unfinishedLine.stop();
    }
    if (left)
        m_seen = std::move(left->text);
    if (m_started)
        watchPaths();
}

QCoro::Task<int> WorkspaceGitGuard::adoptRepositories()
{
    co_return co_await adopt(m_alive);
}

QCoro::Task<int> WorkspaceGitGuard::adopt(std::shared_ptr<const bool> alive)
{
    if (!managesGit())
        co_return 0;
    const QStringList repositories = repositoriesBelowRoot();
    if (repositories.isEmpty())
        co_return 0;
    const std::optional<QString> git = co_await m_git.resolveGit();
    if (!*alive || !git)
        co_return 0;
    const QString origin = m_gitServerOrigin();
    const QString include = WorkspaceGitPaths::normalizeForGitConfig(m_setup.paths().configPath());
    int adopted = 0;
    for (const QString& repository : repositories) {
        bool done = false;
        try {
            done = co_await adoptRepository(alive, *git, repository, origin, include);
        } catch (...) {
            QbLogger::error(QStringLiteral("[DeveloperWorkspace] A repository below the workspace root could not "
                                           "include the workspace Git configuration"),
                std::current_exception());
        }
        if (!*alive)
            co_return adopted;
        adopted += done ? 1 : 0;
    }
    co_return adopted;
}

QCoro::Task<bool> WorkspaceGitGuard::adoptRepository(
    std::shared_ptr<const bool> alive, QString git, QString repository, QString origin, QString include)
{
    const QString config = repository + QStringLiteral("/.git/config");
    const QStringList includes = co_await m_git.fileValues(git, config, QStringLiteral("include.path"));
    if (!*alive || includes.contains(include))
        co_return false;
    const QString remote = co_await m_git.fileValue(git, config, QStringLiteral("remote.origin.url"));
    if (!*alive)
        co_return false;
    // Another server's repository is the user's own business; one without
    // an origin may become the server's at any time.
    if (!remote.isEmpty() && !GitServerAddress::namesServer(remote, origin))
        co_return false;
    co_await m_git.addFileValue(git, config, QStringLiteral("include.path"), include);
    co_return true;
}

QStringList WorkspaceGitGuard::repositoriesBelowRoot() const
{
    const QString root = QFileInfo(m_setup.workspaceRoot()).canonicalFilePath();
    if (root.isEmpty())
        return {};
    const int depth = m_repositoryDepth();
    QStringList found;
    QSet<QString> seen;
    // Level by level; a folder's listing is all it costs, git runs only for
    // the repositories found.
    QStringList level { root };
    for (int below = 1; below <= depth && !level.isEmpty(); ++below) {
        QStringList next;
        for (const QString& folder : level) {
            const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo& entry : entries) {
                // A link that leads out of the root leads to a repository
                // that is not the app's.
                const QString path = entry.canonicalFilePath();
                if (path.isEmpty() || !isBelow(path, root) || seen.contains(path))
                    continue;
                seen.insert(path);
                next.append(path);
                const QFileInfo config(path + QStringLiteral("/.git/config"));
                if (QFileInfo(path + QStringLiteral("/.git")).isDir() && config.isFile() && !config.isSymLink()
                    && isBelow(config.canonicalFilePath(), root))
                    found.append(path);
            }
        }
        level = std::move(next);
    }
    return found;
}

} // namespace corvane::workspace

#include "moc_workspace_git_guard.cpp"
