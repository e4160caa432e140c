#pragma once

#include "workspace_project.h"

#include <QString>

#include <optional>

namespace corvane::workspace {

// Web links of a project. Each trims the origin and removes every trailing
// "/", and gives none when any part it joins is empty after trimming.
class WorkspaceProjectGitlabUrls final {
public:
    // origin + "/projects/" + project id; the caller passes the web
    // frontend's base URL.
    static std::optional<QString> corvaneDashboardUrl(const WorkspaceProject& project, const QString& webOrigin);
    // origin + "/" + the project's group path on the Git server.
    static std::optional<QString> gitlabOrganizationDashboardUrl(
        const WorkspaceProject& project, const QString& gitlabWebOrigin);
    // origin + "/" + group path + "/" + repository name.
    static std::optional<QString> gitlabRepositoryBrowserUrl(
        const WorkspaceProject& project, const QString& gitlabWebOrigin, const QString& repositoryName);
};

} // namespace corvane::workspace
