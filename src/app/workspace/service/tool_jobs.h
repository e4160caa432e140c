#pragma once

#include "workspace/models/developer_tool_status.h"
#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/git_identity.h"
#include "workspace/progress/progress_stream.h"
#include "workspace/progress/tool_check_progress.h"
#include "workspace/progress/tool_install_session.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::workspace {

// The first-run tool check, as the start-up sequence and the main window
// run it. DeveloperWorkspaceService is the app's.
class FirstRunToolCheck {
public:
    using ToolList = QList<DeveloperToolStatus>;

    virtual ~FirstRunToolCheck() = default;

    // Every tool inspected, with its progress.
    virtual ProgressStream<ToolCheckProgress> inspectToolsWithProgress(
        std::optional<GitIdentity> expectedGitIdentity = {})
        = 0;
    // After the check: the cv tool installed silently when it is missing,
    // and Git's identity configured when Git needs it; the patched lists.
    virtual QCoro::Task<ToolList> autoInstallCvCliIfNeeded(ToolList tools) = 0;
    virtual QCoro::Task<ToolList> autoConfigureGitIfNeeded(
        QString email, QString credentialUsername, QString name, ToolList tools)
        = 0;
};

// What the main window's tool actions and the dialogs they open do with the
// developer tools. DeveloperWorkspaceService is the app's.
class ToolJobs {
public:
    virtual ~ToolJobs() = default;

    // Git's identity configured when Git needs it (after Git's install job);
    // the patched list.
    virtual QCoro::Task<QList<DeveloperToolStatus>> autoConfigureGitIfNeeded(
        QString email, QString credentialUsername, QString name, QList<DeveloperToolStatus> tools)
        = 0;

    // The tool statuses after an install job (the tool and the tools its
    // install affects, or the tool alone) and after a Git set-up, root and
    // projects kept; and the local time the statuses were last stored.
    virtual QCoro::Task<DeveloperWorkspaceSnapshot> refreshRelatedToolStatuses(
        DeveloperWorkspaceSnapshot snapshot, QString executable, std::optional<GitIdentity> expectedGitIdentity = {})
        = 0;
    virtual QCoro::Task<DeveloperWorkspaceSnapshot> refreshSingleToolStatus(
        DeveloperWorkspaceSnapshot snapshot, QString executable, std::optional<GitIdentity> expectedGitIdentity = {})
        = 0;
    virtual QCoro::Task<DeveloperWorkspaceSnapshot> refreshGitToolStatus(
        DeveloperWorkspaceSnapshot snapshot, std::optional<GitIdentity> expectedGitIdentity = {})
        = 0;
    virtual std::optional<QDateTime> toolStatusCacheSavedAt() const = 0;

    // The work of an install queue job (asked for when the job starts),
    // whether a tool can be removed, the Terminal with the Homebrew
    // installer, the Git identity's session, the versions a manager
    // installed and the installed file shown in the file manager. An install
    // does what the tool's card, as shown, offered: a step that finds the
    // tool in another state does nothing and fails.
    virtual ToolInstallSession installTool(const DeveloperToolStatus& shown) = 0;
    virtual ToolInstallSession installCorvaneExtension(bool forceReinstall) = 0;
    virtual ToolInstallSession uninstallTool(const QString& toolId) = 0;
    virtual bool supportsToolUninstall(const QString& toolId) const = 0;
    virtual QCoro::Task<bool> openManualHomebrewInstallTerminal() = 0;
    virtual ToolInstallSession configureGitIdentitySession(QString email, QString credentialUsername, QString name) = 0;
    virtual QCoro::Task<QStringList> loadManagedToolVersions(DeveloperToolStatus tool) = 0;
    virtual QCoro::Task<bool> revealPathInFileManager(QString path) = 0;
};

} // namespace corvane::workspace
