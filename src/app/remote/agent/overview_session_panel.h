#pragma once

#include "overview_labels.h"
#include "workspace_agent_overview_project.h"

#include <QString>

namespace corvane::remote {

// The HTML of the overview page's session panel: who is signed in, on which
// host and for which organization.
class OverviewSessionPanel final {
public:
    OverviewSessionPanel() = delete;

    // Empty when there is no user, no organization and no host name.
    static QString panel(const WorkspaceAgentOverviewContext& context, const OverviewLabels& labels,
        const QString& hostName, const QString& operatingSystem);
    // Empty for a blank host name.
    static QString hostBlock(const OverviewLabels& labels, const QString& hostName, const QString& operatingSystem);
    static QString osIconMarkup(const QString& osKey);

private:
    static QString userBlock(const WorkspaceAgentOverviewContext& context, const OverviewLabels& labels);
    static QString organizationBlock(const WorkspaceAgentOverviewContext& context, const OverviewLabels& labels);
    static QString badge(const QString& cssClass, const QString& imageUrl, const QString& initials);
};

} // namespace corvane::remote
