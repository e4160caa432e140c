#pragma once

#include "workspace/models/developer_tool_status.h"
#include "workspace/models/git_identity.h"
#include "workspace/progress/tool_install_session.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace corvane::workspace {

class GitAccessToken;
class GitCommands;
class GitlabPublicConfigLoader;
class WorkspaceGitSetup;

// The Git identity set-up of the workspace as a progress session, and its
// automatic run when the Git tool needs attention.
class GitIdentityConfigurator final {
public:
    // What the automatic set-up needs of the tool inspection and the tool
    // status cache.
    struct ToolStatusAccess {
        // Inspects the Git tool against the expected identity.
        std::function<QCoro::Task<DeveloperToolStatus>(GitIdentity expected)> inspectGitTool;
        // Writes the tool status cache.
        std::function<QCoro::Task<>(QList<DeveloperToolStatus> tools)> persistToolStatuses;
    };

    static inline const QString cancelledMessage = QStringLiteral("Konfiguration abgebrochen.");

    // Everything must outlive the configurator.
    GitIdentityConfigurator(const GitCommands& git, const WorkspaceGitSetup& setup, GitAccessToken& token,
        GitlabPublicConfigLoader& gitlabConfig, ToolStatusAccess tools);
    Q_DISABLE_COPY_MOVE(GitIdentityConfigurator)

    // Writes name, e-mail, credential helper, pull.rebase and hooks into the
    // workspace Git configuration, prepares the Git token, stores the
    // credential, syncs the scope and removes the app's old global values.
    // Returns at once; the steps run on.
    ToolInstallSession configureGitIdentitySession(QString email, QString credentialUsername, QString name);

    // Runs the identity session when the Git tool is installed but needs
    // attention and name and e-mail are given; after its success the list
    // with Git inspected anew (and persisted), else the list unchanged.
    QCoro::Task<QList<DeveloperToolStatus>> autoConfigureGitIfNeeded(
        QString email, QString credentialUsername, QString name, QList<DeveloperToolStatus> tools);

private:
    QCoro::Task<> runIdentitySession(
        ToolInstallReporter reporter, QString email, QString credentialUsername, QString name);
    QCoro::Task<> runIdentitySteps(
        ToolInstallReporter reporter, QString git, QString email, QString credentialUsername, QString name);

    const GitCommands& m_git;
    const WorkspaceGitSetup& m_setup;
    GitAccessToken& m_token;
    GitlabPublicConfigLoader& m_gitlabConfig;
    ToolStatusAccess m_tools;
};

} // namespace corvane::workspace
