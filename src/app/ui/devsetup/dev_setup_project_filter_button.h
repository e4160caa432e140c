#pragma once

#include "dev_setup_project_filter_dialog.h"

#include "workspace/models/workspace_project.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class ElidedLabel;
class IconButton;
class TileButton;

// The project filter of the development-setup section: an outlined button
// (the filter glyph and "Filter", or the chosen project's icon and name,
// highlighted) that opens the filter dialog, and, while a project is
// chosen, a button that clears the filter. onSelected gets the chosen id,
// or none to clear; a dismissed dialog changes nothing.
class DevSetupProjectFilterButton final : public QWidget {
    Q_OBJECT
public:
    using OnSelected = std::function<void(std::optional<QString> projectId)>;

    DevSetupProjectFilterButton(const l10n::AppLocalizations& texts, QList<workspace::WorkspaceProject> projects,
        DevSetupProjectFilterDialog::IconUrls projectIconUrls, std::optional<workspace::WorkspaceProject> selected,
        OnSelected onSelected, QWidget* parent = nullptr);

    TileButton* button() const { return m_button; }
    // Null while no project is chosen.
    IconButton* clearButton() const { return m_clear; }
    QString label() const;
    bool isHighlighted() const { return m_selected.has_value(); }

private:
    void openDialog();

    QList<workspace::WorkspaceProject> m_projects;
    DevSetupProjectFilterDialog::IconUrls m_iconUrls;
    std::optional<workspace::WorkspaceProject> m_selected;
    OnSelected m_onSelected;
    TileButton* m_button;
    ElidedLabel* m_label;
    IconButton* m_clear = nullptr;
};

} // namespace corvane::ui
