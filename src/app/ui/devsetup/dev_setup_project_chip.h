#pragma once

#include "workspace/models/workspace_project.h"

#include "ui/kit/tile_button.h"

#include <optional>

namespace corvane::ui {

// One row of the project filter dialog: the project's 22 px icon tile (the
// placeholder for the "all projects" row, which has no project) and its
// label on one line. A selected row is highlighted like the selected filter
// button.
class DevSetupProjectChip final : public TileButton {
    Q_OBJECT
public:
    DevSetupProjectChip(const QString& label, const std::optional<workspace::WorkspaceProject>& project,
        const std::optional<QString>& iconUrl, bool selected, QWidget* parent = nullptr);

    QString label() const { return text(); }
};

} // namespace corvane::ui
