#pragma once

#include "workspace/models/workspace_project.h"

#include "ui/kit/tile_button.h"

#include <QColor>

#include <optional>

namespace corvane::ui {

class ColorTransition;

// One row of the project filter dialog: the project's 22 px icon tile (the
// placeholder for the "all projects" row, which has no project) and its
// label on one line. A selected row is highlighted like the selected filter
// button. The list is built anew on every change: a row fades over from the
// colours of the row it replaces.
class DevSetupProjectChip final : public TileButton {
    Q_OBJECT
public:
    struct Colors {
        QColor fill;
        QColor outline;
    };

    DevSetupProjectChip(const QString& label, const std::optional<workspace::WorkspaceProject>& project,
        const std::optional<QString>& iconUrl, bool selected, QWidget* parent = nullptr);

    QString label() const { return text(); }
    // The theme's colours for the row's state, and the ones painted now.
    Colors ownColors() const;
    Colors shownColors() const;
    // Moves from the colours of the row this one replaces to its own.
    void fadeFrom(const Colors& before);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorTransition* m_fill;
    ColorTransition* m_outline;
};

} // namespace corvane::ui
