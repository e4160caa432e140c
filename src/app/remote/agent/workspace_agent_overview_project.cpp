/*
 * Turns overview projects into JSON with a fixed key order; listJson() wraps the objects that
 * toJson() builds, in the order of the list given.
 */
#include "workspace_agent_overview_project.h"

#include <QJsonArray>

namespace corvane::remote {

core::OrderedJsonObject WorkspaceAgentOverviewProject::toJson() const
{
    core::OrderedJsonObject json;
    json.insert(QStringLiteral("projectId"), projectId)
        .insert(QStringLiteral("projectSlug"), projectSlug)
        .insert(QStringLiteral("projectName"), projectName)
        .insert(QStringLiteral("description"), description)
        .insert(QStringLiteral("status"), status)
        .insert(QStringLiteral("remoteUrl"), remoteUrl)
        .insert(QStringLiteral("needsClone"), needsClone);
    if (iconUrl)
        json.insert(QStringLiteral("iconUrl"), *iconUrl);
    // Written even when nothing is missing, then as an empty array, so a reader need not test for
    // the key.
    json.insert(QStringLiteral("missingDependencies"), QJsonArray::fromStringList(missingDependencies));
    return json;
}

core::OrderedJsonObject WorkspaceAgentOverviewProject::listJson(const QList<WorkspaceAgentOverviewProject>& projects)
{
    // No projects give an object with an empty "projects" array, not an empty object.
    QList<core::OrderedJsonObject> entries;
    for (const WorkspaceAgentOverviewProject& project : projects)
        entries.append(project.toJson());
    core::OrderedJsonObject json;
    json.insert(QStringLiteral("projects"), entries);
    return json;
}

} // namespace corvane::remote
