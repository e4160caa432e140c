#pragma once

#include "workspace_git_paths.h"

#include "workspace/models/git_identity.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::workspace {

class GitCommands;

// Git for the repositories below the workspace root only: the app's own
// workspace Git configuration (identity, credential helper, pull.rebase,
// hooks folder), the pre-commit hook that runs the cv CLI's check, and the
// marked block in the global Git configuration that includes the workspace
// configuration for the workspace root.
class WorkspaceGitSetup final {
public:
    using RootSource = std::function<QString()>;

    static inline const QString preCommitHook = QStringLiteral("#!/bin/sh\n"
                                                               "set -e\n"
                                                               "if ! command -v cv >/dev/null 2>&1; then\n"
                                                               "  echo \"cv CLI is not installed.\" >&2\n"
                                                               "  exit 1\n"
                                                               "fi\n"
                                                               "exec cv git pre-commit check\n");

    // helperProgram: the absolute path of the app's Git credential helper;
    // workspaceRoot: the current workspace root, asked at each use.
    WorkspaceGitSetup(const GitCommands& git, QString helperProgram, RootSource workspaceRoot);
    Q_DISABLE_COPY_MOVE(WorkspaceGitSetup)

    // The paths below the children's home folder.
    WorkspaceGitPaths paths() const;
    // The current workspace root.
    QString workspaceRoot() const { return m_workspaceRoot(); }

    // The workspace's credential.helper value: the helper program by its
    // absolute path, as one shell word.
    QString credentialHelperValue() const;
    // The helper value that earlier versions wrote (a plain-text store).
    QString legacyCredentialHelperValue() const;

    // Each raises core::AppException (ProcessException for git) on failure.
    void ensureConfigDirectory() const;
    // Writes the pre-commit hook (replacing it) and makes it executable; a
    // failing permission change is ignored.
    void ensureHooks() const;
    QCoro::Task<> configureHooks(QString configPath, QString git) const;
    QCoro::Task<> configurePullRebase(QString configPath, QString git) const;
    // What to do where there is no global configuration.
    enum class MissingGlobalConfig {
        create, // a new file holds the block
        leave, // it stays missing (a link may be on its way in)
    };
    // Whose last line without a line end is waited for.
    enum class UnfinishedLine {
        // Text after the block only (a writer's line there): a set-up takes
        // a file that ends so otherwise as it stands.
        afterTheBlock,
        // Any last line, with or without the block in the file: a writer
        // seen at work may be in the middle of it.
        anywhere,
    };
    // What a sync of the scope found or left.
    struct ScopeSync {
        // The text the sync found or wrote ("" for no file).
        QByteArray text;
        // False: the file was left to another writer for now (one holds
        // git's lock or still has the file open, the last line is not
        // finished, or it changed while it was read); its next change is
        // to be synced even when the text is the same then.
        bool settled = true;
        // Left for its last line alone (a last line without a line end, see
        // UnfinishedLine) while no process holds the file open for writing,
        // and what git reads after the block (all of the file where the
        // block is missing) may give a credential helper or its settings the
        // last word: a credential key or an include. Such a line is to be
        // taken as finished once it has stood so for a while; any other is
        // waited for until it ends.
        bool unfinishedCredentialLine = false;
    };
    // Rewrites the global configuration with the current scope block as its
    // last section, the way git writes it (GitConfigFile): a file that is so
    // already is not written at all, and its bytes outside the block stay as
    // they are. A file whose last line a writer has not finished yet (a last
    // line without a line end, as unfinished says), one that a process holds open for
    // writing, and one whose lock another writer holds, is left as it is.
    // The last line of the text finishedLineText counts as finished (the
    // caller saw a line that may give a credential setting the last word
    // stand so long that no writer is still writing it; the block then
    // comes after it on a line of its own). An unreadable file,
    // and one that git's own reading refuses, is not touched
    // (core::AppException with git's words).
    QCoro::Task<ScopeSync> syncWorkspaceGitScope(QString git, MissingGlobalConfig missing = MissingGlobalConfig::create,
        UnfinishedLine unfinished = UnfinishedLine::afterTheBlock,
        std::optional<QByteArray> finishedLineText = std::nullopt) const;
    // With Git installed: the configuration folder, the hooks, the helper
    // program's current path, the scope. Without Git: nothing.
    QCoro::Task<> ensureWorkspaceGitHooksConfigured() const;
    // Where the workspace configuration names a credential helper that is
    // not the current helper program (the program moved: a new install
    // folder or build), it names the current one again. Nothing where no
    // helper is set up yet, or where the plain-text helper of an earlier
    // version is (the move of its credential replaces it).
    QCoro::Task<> refreshCredentialHelper(QString configPath, QString git) const;

    // user.name and user.email of the workspace configuration, trimmed; the
    // empty identity without Git or without that file. Never fails.
    QCoro::Task<GitIdentity> loadGitIdentity() const;

    // What the identity session wrote, to tell the app's own global values
    // from the user's.
    struct WrittenIdentity {
        QString name;
        QString email;
        QString credentialUsername; // empty: none written
        QString origin; // the Git server's web origin, trimmed, no trailing "/"
    };
    // Removes the global values an earlier version of the app set, and only
    // those: nothing unless the global credential.helper is the app's old
    // plain-text store helper.
    QCoro::Task<> removeLegacyGlobalGitIdentity(QString git, WrittenIdentity written) const;

    // The Git server's web origin as the credential key uses it: trimmed,
    // every trailing "/" removed.
    static QString credentialOrigin(const QString& webOrigin);

private:
    QCoro::Task<bool> credentialsMayFollowTheBlock(QString git, QByteArray text) const;

    const GitCommands& m_git;
    QString m_helperProgram;
    RootSource m_workspaceRoot;
};

} // namespace corvane::workspace
