#pragma once

#include "core/ordered_json_object.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::remote {

// One project of the overview page and of "/api/overview/projects".
struct WorkspaceAgentOverviewProject {
    QString projectId;
    QString projectSlug; // the code-server path is "/project/" + slug + "/"
    QString projectName;
    QString description; // may be empty
    QString status; // "running", "stopped" or what the backend reports
    QString remoteUrl; // opens the project's code-server; may be empty
    bool needsClone = false;
    std::optional<QString> iconUrl; // absolute; none leaves the key out
    QStringList missingDependencies; // display names of missing tools

    bool operator==(const WorkspaceAgentOverviewProject&) const = default;

    // The members in the order above, each under its own name.
    core::OrderedJsonObject toJson() const;
    // The JSON answer of the overview API: {"projects": [...]}.
    static core::OrderedJsonObject listJson(const QList<WorkspaceAgentOverviewProject>& projects);
};

// Who is signed in, for the page's session panel.
struct WorkspaceAgentOverviewContext {
    QString userName;
    QString userEmail;
    QString userAvatarUrl;
    QString organizationName;
    QString organizationLogoUrl;

    bool operator==(const WorkspaceAgentOverviewContext&) const = default;

    bool hasUser() const { return !userName.trimmed().isEmpty(); }
    bool hasOrganization() const { return !organizationName.trimmed().isEmpty(); }
    bool hasSessionInfo() const { return hasUser() || hasOrganization(); }
};

} // namespace corvane::remote
