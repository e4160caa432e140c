#pragma once

#include "workspace/models/workspace_project.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

// One group of the projects grid: its heading and its projects in snapshot
// order.
struct ProjectDateGroup {
    QString heading;
    QList<workspace::WorkspaceProject> projects;
};

// One cell of the grid: only a group's first project carries the heading.
struct ProjectGridEntry {
    std::optional<QString> heading;
    workspace::WorkspaceProject project;
};

// The projects by when they were last opened here: Today, Last 7 days, Last
// 30 days, Older, Not opened yet; empty groups left out.
QList<ProjectDateGroup> groupProjectsByDate(const l10n::AppLocalizations& texts,
    const QList<workspace::WorkspaceProject>& projects, const QDate& today = QDate::currentDate());

// The groups flattened in order.
QList<ProjectGridEntry> projectGridEntries(const QList<ProjectDateGroup>& groups);

} // namespace corvane::ui
