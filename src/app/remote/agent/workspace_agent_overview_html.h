#pragma once

#include "workspace_agent_overview_project.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::remote {

// The overview page: a self-contained HTML document (styles, the texts of
// all seven languages, icons and script inline) in the resolved language
// (German for an unknown one). The operating system is this machine's unless
// given.
QString buildWorkspaceAgentOverviewHtml(const WorkspaceAgentOverviewContext& context, const QString& hostName,
    const QString& language, const QList<WorkspaceAgentOverviewProject>& projects,
    const std::optional<QString>& operatingSystem = std::nullopt);

} // namespace corvane::remote
