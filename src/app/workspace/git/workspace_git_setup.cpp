#include "workspace_git_setup.h"

#include "file_writer_probe.h"
#include "git_commands.h"
#include "git_config_file.h"
#include "git_scope_block.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"
#include "core/shell_quote.h"
#include "workspace/process/executable_lookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <optional>
#include <utility>

namespace corvane::workspace {

using core::QbLogger;

namespace {

void makeFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        throw core::AppException(QStringLiteral("Der Ordner %1 konnte nicht angelegt werden.").arg(path));
}

void writeWholeFile(const QString& path, const QByteArray& contents)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
        throw core::AppException(
            QStringLiteral("%1 konnte nicht geschrieben werden: %2").arg(path, file.errorString()));
}

} // namespace

WorkspaceGitSetup::WorkspaceGitSetup(const GitCommands& git, QString helperProgram, RootSource workspaceRoot)
    : m_git(git)
    , m_helperProgram(std::move(helperProgram))
    , m_workspaceRoot(std::move(workspaceRoot))
{
}

WorkspaceGitPaths WorkspaceGitSetup::paths() const
{
    return WorkspaceGitPaths(m_git.lookup().homeDirectory());
}

QString WorkspaceGitSetup::credentialHelperValue() const
{
    // Git runs a helper value that begins with "!" as a shell command, so
    // the path stays one word whatever it holds.
    return QLatin1Char('!') + core::shellQuote(m_helperProgram);
}

QString WorkspaceGitSetup::legacyCredentialHelperValue() const
{
    return QStringLiteral("store --file ") + WorkspaceGitPaths::normalizeForGitConfig(paths().legacyCredentialsPath());
}

QString WorkspaceGitSetup::credentialOrigin(const QString& webOrigin)
{
    QString origin = webOrigin.trimmed();
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}

void WorkspaceGitSetup::ensureConfigDirectory() const
{
    makeFolder(paths().configDirectory());
}

void WorkspaceGitSetup::ensureHooks() const
{
    const WorkspaceGitPaths where = paths();
    makeFolder(where.hooksDirectory());
    writeWholeFile(where.preCommitHookPath(), preCommitHook.toUtf8());
    QFile hook(where.preCommitHookPath());
    hook.setPermissions(hook.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

QCoro::Task<> WorkspaceGitSetup::configureHooks(QString configPath, QString git) const
{
    ensureHooks();
    const QString hooks = WorkspaceGitPaths::normalizeForGitConfig(paths().hooksDirectory());
    co_await m_git.setFileValue(git, configPath, QStringLiteral("core.hooksPath"), hooks);
}

QCoro::Task<> WorkspaceGitSetup::configurePullRebase(QString configPath, QString git) const
{
    co_await m_git.setFileValue(git, configPath, QStringLiteral("pull.rebase"), QStringLiteral("false"));
}

QCoro::Task<WorkspaceGitSetup::ScopeSync> WorkspaceGitSetup::syncWorkspaceGitScope(
    QString git, MissingGlobalConfig missing, UnfinishedLine unfinished, std::optional<QByteArray> finishedLineText) const
{
    const WorkspaceGitPaths where = paths();
    const QString block = GitScopeBlock::build(WorkspaceGitPaths::normalizeGitdir(m_workspaceRoot()),
        WorkspaceGitPaths::normalizeForGitConfig(where.configPath()));

    const QString globalPath = where.globalConfigPath();
    const std::optional<QByteArray> current = GitConfigFile::read(globalPath);
    if (!current && missing == MissingGlobalConfig::leave)
        co_return ScopeSync();
    // A writer's line stays whole: the block moves once it is finished, or,
    // where it may give a credential setting the last word, once it has
    // stood unfinished with no writer at it for long enough.
    const bool waitedFor = current && GitScopeBlock::endsInAnUnfinishedLine(*current)
        && (unfinished == UnfinishedLine::anywhere || current->contains(GitScopeBlock::endMarker.toUtf8()));
    if (waitedFor && current != finishedLineText) {
        const bool writerAtIt = FileWriterProbe::heldOpenForWriting(globalPath);
        const bool credentials = !writerAtIt && co_await credentialsMayFollowTheBlock(git, *current);
        co_return ScopeSync { *current, false, credentials };
    }
    const QByteArray updated = GitScopeBlock::replace(current.value_or(QByteArray()), block.toUtf8());
    if (current && updated == *current)
        co_return ScopeSync { updated, true };
    // Never over a file that git's own reading refuses (a writer's text
    // that is not whole, a slip of the user's): it stays as it is. Nor a
    // text that git would not read back.
    const std::array<QByteArray, 2> texts { current.value_or(QByteArray()), updated };
    for (const QByteArray& text : texts) {
        if (text.isEmpty())
            continue;
        const std::optional<QString> refusal = co_await m_git.configRefusal(git, text);
        if (refusal)
            throw core::AppException(QStringLiteral("%1 wird nicht geändert, da Git die Datei nicht lesen kann: %2")
                                         .arg(globalPath, *refusal));
    }
    // Changed while git read it: a write of its own, which the next sync
    // takes. Looked at before the lock is taken as well, so that a script
    // of git calls still under way does not meet the lock for nothing.
    if (GitConfigFile::read(globalPath) != current) {
        QbLogger::info(QStringLiteral("[DeveloperWorkspace] ~/.gitconfig changed while it was read; the workspace "
                                      "scope follows at its next sync"));
        co_return ScopeSync { current.value_or(QByteArray()), false };
    }
    // A writer that still holds the file open would write the rest of its
    // bytes into the replaced file.
    if (FileWriterProbe::heldOpenForWriting(globalPath)) {
        QbLogger::info(QStringLiteral("[DeveloperWorkspace] ~/.gitconfig is open for writing in another program; "
                                      "the workspace scope follows once it is closed"));
        co_return ScopeSync { current.value_or(QByteArray()), false };
    }
    // The file's own folder. Through a link whose target's folder is
    // missing (a drive not mounted, a clone of the user's dotfiles still to
    // come) git writes nothing and makes no folder; neither does the app:
    // the write below says why.
    if (!QFileInfo(globalPath).isSymLink())
        makeFolder(QFileInfo(globalPath).absolutePath());
    switch (GitConfigFile::replace(globalPath, current, updated)) {
    case GitConfigFile::Outcome::written:
        co_return ScopeSync { updated, true };
    case GitConfigFile::Outcome::lockTaken:
        QbLogger::info(QStringLiteral("[DeveloperWorkspace] ~/.gitconfig is locked by another writer; the workspace "
                                      "scope follows its change"));
        break;
    case GitConfigFile::Outcome::changed:
        // Changed while git read it: that change is a write of its own.
        QbLogger::info(QStringLiteral("[DeveloperWorkspace] ~/.gitconfig changed while it was read; the workspace "
                                      "scope follows at its next sync"));
        break;
    }
    co_return ScopeSync { current.value_or(QByteArray()), false };
}

QCoro::Task<bool> WorkspaceGitSetup::credentialsMayFollowTheBlock(QString git, QByteArray text) const
{
    // Git itself reads the text, so that its own syntax decides (a section
    // name in any case, a continued line, a comment). A text that git
    // refuses gives nothing the last word: git reads no part of it, and the
    // sync never writes it.
    const std::optional<QByteArrayList> keys = co_await m_git.configKeys(git, text);
    if (!keys)
        co_return false;
    // Git reads the text in order: the keys after the block follow those of
    // the text up to the block's end.
    qsizetype before = 0;
    if (const qsizetype blockEnd = GitScopeBlock::endOfTheBlock(text); blockEnd > 0) {
        const std::optional<QByteArrayList> upToTheBlock = co_await m_git.configKeys(git, text.left(blockEnd));
        // Nothing tells which keys come after the block: taken as a credential's.
        if (!upToTheBlock || upToTheBlock->size() > keys->size())
            co_return true;
        before = upToTheBlock->size();
    }
    // A credential key of any URL, or an include, which may carry one.
    for (qsizetype at = before; at < keys->size(); ++at) {
        const QByteArray& key = keys->at(at);
        if (key.startsWith("credential.") || key.startsWith("include.") || key.startsWith("includeif."))
            co_return true;
    }
    co_return false;
}

QCoro::Task<> WorkspaceGitSetup::ensureWorkspaceGitHooksConfigured() const
{
    const std::optional<QString> git = co_await m_git.resolveGit();
    if (!git)
        co_return;
    ensureConfigDirectory();
    co_await configureHooks(paths().configPath(), *git);
    co_await refreshCredentialHelper(paths().configPath(), *git);
    co_await syncWorkspaceGitScope(*git);
}

QCoro::Task<> WorkspaceGitSetup::refreshCredentialHelper(QString configPath, QString git) const
{
    const QStringList helpers = co_await m_git.fileValues(git, configPath, QStringLiteral("credential.helper"));
    // None set up yet, or the plain-text helper of an earlier version, which
    // the move of its credential replaces.
    if (helpers.isEmpty() || helpers.contains(legacyCredentialHelperValue()))
        co_return;
    if (helpers == QStringList { QString(), credentialHelperValue() })
        co_return;
    co_await m_git.setFileCredentialHelper(git, configPath, credentialHelperValue());
}

QCoro::Task<GitIdentity> WorkspaceGitSetup::loadGitIdentity() const
{
    try {
        const std::optional<QString> git = co_await m_git.resolveGit();
        const QString configPath = paths().configPath();
        if (!git || !QFileInfo::exists(configPath))
            co_return GitIdentity();
        const QString name = co_await m_git.fileValue(*git, configPath, QStringLiteral("user.name"));
        const QString email = co_await m_git.fileValue(*git, configPath, QStringLiteral("user.email"));
        co_return GitIdentity(name.trimmed(), email.trimmed());
    } catch (...) {
        QbLogger::error(
            QStringLiteral("[DeveloperWorkspace] Git identity could not be read"), std::current_exception());
    }
    co_return GitIdentity();
}

QCoro::Task<> WorkspaceGitSetup::removeLegacyGlobalGitIdentity(QString git, WrittenIdentity written) const
{
    const QString helperKey = QStringLiteral("credential.helper");
    const QString legacyHelper = legacyCredentialHelperValue();
    const QStringList helpers = co_await m_git.globalValues(git, helperKey);
    if (!helpers.contains(legacyHelper))
        co_return;

    // Each removal takes exactly the value the app wrote, whatever else the
    // key holds.
    co_await m_git.unsetGlobalValue(git, QStringLiteral("user.name"), written.name);
    co_await m_git.unsetGlobalValue(git, QStringLiteral("user.email"), written.email);
    co_await m_git.unsetGlobalValue(git, helperKey, legacyHelper);
    const QString origin = credentialOrigin(written.origin);
    if (!origin.isEmpty() && !written.credentialUsername.isEmpty())
        co_await m_git.unsetGlobalValue(
            git, QStringLiteral("credential.%1.username").arg(origin), written.credentialUsername);
}

} // namespace corvane::workspace
