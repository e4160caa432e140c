/*
 * Collects the tools still missing before remote development can start, asking the code-server
 * controller first and the workspace snapshot for the rest. The results are status values for
 * display; nothing is installed here. Since the check is a coroutine, the CodeServers object is
 * held by reference across the wait and must outlive the task, while the snapshot is passed by
 * value and stays valid.
 */
#include "remote_development_prerequisites.h"

#include "remote/codeserver/code_servers.h"
#include "workspace/requirements/project_tool_requirements.h"

namespace corvane::ui {

namespace {

const QString kNotInstalled = QStringLiteral("Nicht installiert");

} // namespace

QCoro::Task<QList<workspace::DeveloperToolStatus>> RemoteDevelopmentPrerequisites::missing(
    const remote::CodeServers& codeServers, workspace::DeveloperWorkspaceSnapshot snapshot)
{
    QList<workspace::DeveloperToolStatus> tools;
    const std::optional<workspace::DeveloperToolStatus> codeServer
        = co_await missingCodeServerTool(codeServers, snapshot);
    if (codeServer)
        tools.append(*codeServer);
    if (const std::optional<workspace::DeveloperToolStatus> extension = missingCorvaneExtensionTool(snapshot))
        tools.append(*extension);
    co_return tools;
}

QCoro::Task<std::optional<workspace::DeveloperToolStatus>> RemoteDevelopmentPrerequisites::missingCodeServerTool(
    const remote::CodeServers& codeServers, workspace::DeveloperWorkspaceSnapshot snapshot)
{
    // The controller's answer decides alone; the snapshot only supplies details for the entry that
    // is returned.
    const bool installed = co_await codeServers.isCodeServerInstalled();
    if (installed)
        co_return std::nullopt;
    workspace::DeveloperToolStatus::Fields fields;
    if (const std::optional<workspace::DeveloperToolStatus> listed
        = snapshot.toolByExecutable(QStringLiteral("code-server"))) {
        fields = listed->fields();
        // Overrides the snapshot, which may still list the tool as installed.
        fields.installed = false;
        // A version text that is present is kept; an empty or all-blank one is replaced.
        if (fields.versionLabel.trimmed().isEmpty())
            fields.versionLabel = kNotInstalled;
    } else {
        fields = workspace::ProjectToolRequirements::builtInCodeServerStatus().fields();
        fields.versionLabel = kNotInstalled;
    }
    co_return workspace::DeveloperToolStatus(std::move(fields));
}

// Here the snapshot decides. An unlisted extension counts as missing and gets the built-in status,
// an installed one gives none, and one listed as not installed is returned unchanged.
std::optional<workspace::DeveloperToolStatus> RemoteDevelopmentPrerequisites::missingCorvaneExtensionTool(
    const workspace::DeveloperWorkspaceSnapshot& snapshot)
{
    const std::optional<workspace::DeveloperToolStatus> listed
        = snapshot.toolByExecutable(QStringLiteral("corvane-extension"));
    if (!listed)
        return workspace::ProjectToolRequirements::builtInExtensionStatus();
    if (listed->installed())
        return std::nullopt;
    return listed;
}

} // namespace corvane::ui
