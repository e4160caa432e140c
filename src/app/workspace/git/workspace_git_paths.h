#pragma once

#include <QString>

namespace corvane::workspace {

// Where the app keeps its Git files below the user's home folder, and the
// forms in which paths are written into Git configuration.
class WorkspaceGitPaths final {
public:
    explicit WorkspaceGitPaths(QString home);

    // home/.config/corvane
    QString configDirectory() const;
    // The workspace Git configuration, included for the workspace only.
    QString configPath() const;
    QString hooksDirectory() const;
    QString preCommitHookPath() const;
    // The plain-text credential file of earlier versions (read once, moved
    // into the secure store, deleted).
    QString legacyCredentialsPath() const;
    // home/.gitconfig
    QString globalConfigPath() const;

    // Absolute against the current folder when relative (nothing else is
    // normalized), every "\" written as "/".
    static QString normalizeForGitConfig(const QString& path);
    // The same with exactly one trailing "/" added when missing, so that a
    // gitdir condition covers everything below the folder.
    static QString normalizeGitdir(const QString& path);

private:
    QString m_home;
};

} // namespace corvane::workspace
