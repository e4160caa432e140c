#pragma once

#include <QString>

#include <optional>

namespace corvane::workspace {

// The enumerations of the workspace records. Each has valueName (the value's
// name, as stored in JSON and shown in reports) and textForm (the enumeration's
// name, "." and the value name).

enum class DeveloperToolCategory {
    system,
    remoteDevelopment,
    asdfPlugin,
    versionManager,
    mobile,
    aiApp,
    aiTerminal,
    ide
};

// The state of one event of a long operation and of one line of a job's log.
enum class DeveloperToolInstallState { running, success, failure, cancelled };

enum class WorkspaceHealth { ready, needsClone, needsBootstrap };

// Declaration order is the order in which the groups are listed.
enum class ProjectRecencyGroup { today, last7Days, last30Days, older, notOpened };

QString valueName(DeveloperToolCategory value);
QString valueName(DeveloperToolInstallState value);
QString valueName(WorkspaceHealth value);
QString valueName(ProjectRecencyGroup value);

QString textForm(DeveloperToolCategory value);
QString textForm(DeveloperToolInstallState value);
QString textForm(WorkspaceHealth value);
QString textForm(ProjectRecencyGroup value);

// The category of a value name; none for a name that is not one.
std::optional<DeveloperToolCategory> developerToolCategoryFromName(const QString& name);

} // namespace corvane::workspace
