#pragma once

#include "overview_labels.h"
#include "workspace_agent_overview_project.h"

#include <QString>

namespace corvane::remote {

// The HTML of one project card of the overview page. The page's script
// builds the same action area again when a poll brings a new status.
class OverviewProjectCard final {
public:
    OverviewProjectCard() = delete;

    static QString card(const WorkspaceAgentOverviewProject& project, const OverviewLabels& labels);
    // The project's image (falling back to its initials) or its initials.
    static QString projectIcon(const WorkspaceAgentOverviewProject& project);
    static QString buttonIcon(const QString& name);
    // An image that turns into an initials badge when it fails to load.
    static QString imageWithInitialsFallback(const QString& url, const QString& initials, bool lazy);

private:
    static QString actions(const WorkspaceAgentOverviewProject& project, const OverviewLabels& labels);
    static QString statusClass(const QString& status);
};

} // namespace corvane::remote
