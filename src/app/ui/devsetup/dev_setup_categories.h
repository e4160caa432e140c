#pragma once

#include "workspace/models/developer_tool_status.h"
#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/workspace_project.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

// One category of the development-setup section: its heading, the
// identifier of the heading, and its tools after the project filter.
struct DevSetupCategory {
    using Heading = QString (l10n::AppLocalizations::*)() const;

    Heading heading;
    QString automationId;
    QList<workspace::DeveloperToolStatus> tools;
};

// What the development-setup section shows, derived anew at every build
// from the snapshot and the project filter; it keeps nothing.
class DevSetupCategories final {
public:
    DevSetupCategories() = delete;

    // The project the section is filtered to: the first of the snapshot's
    // projects with the filter's id; none without a filter (or an empty
    // one) and when no project has that id.
    static std::optional<workspace::WorkspaceProject> selectedProject(
        const workspace::DeveloperWorkspaceSnapshot& snapshot, const std::optional<QString>& filter);
    // The tools the project needs or recommends, in the given order; all of
    // them without a project.
    static QList<workspace::DeveloperToolStatus> filterTools(
        const std::optional<workspace::WorkspaceProject>& project, const QList<workspace::DeveloperToolStatus>& tools);
    // The seven categories in display order, each with its filtered tools
    // (empty ones included). The IDEs are sorted before the filter: the
    // Corvane editor extension first, the others by name in code-unit order.
    static QList<DevSetupCategory> build(
        const QList<workspace::DeveloperToolStatus>& tools, const std::optional<workspace::WorkspaceProject>& project);

    // The local time as "05.03.2026 09:07".
    static QString lastCheckedTime(const QDateTime& savedAt);
};

} // namespace corvane::ui
