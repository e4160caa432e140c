#pragma once

#include "remote_development_control_card.h"
#include "remote_development_disabled_state.h"
#include "remote_project_grid.h"

#include "ui/kit/centered_empty_state.h"
#include "ui/theme/brightness.h"
#include "workspace/models/developer_workspace_snapshot.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace corvane::l10n {
class AppLocalizations;
}

namespace corvane::ui {

class RemoteDevelopmentSectionState;
class RemoteProjectCard;

// The main window's remote-development section: without projects only an
// empty state; else, while remote development is on, the active card above
// the grid of project cards, and while it is off the switched-off panel.
// Built from the snapshot and its state (which outlives it); it rebuilds its
// content when the state or a service notifies and when it takes its texts
// or the theme changes.
class RemoteDevelopmentSection final : public QWidget {
    Q_OBJECT
public:
    RemoteDevelopmentSection(RemoteDevelopmentSectionState& state, workspace::DeveloperWorkspaceSnapshot snapshot,
        QWidget* parent = nullptr);

    // The empty state's box height for a window height.
    static int emptyStateHeight(int windowHeight);

    RemoteDevelopmentSectionState* state() const { return m_state; }
    // Null unless shown.
    QWidget* emptyStateBox() const { return m_emptyBox; }
    CenteredEmptyState* emptyState() const { return m_empty; }
    RemoteDevelopmentControlCard* controlCard() const { return m_card; }
    RemoteDevelopmentDisabledState* disabledState() const { return m_disabled; }
    RemoteProjectGrid* projectGrid() const { return m_grid; }
    QList<RemoteProjectCard*> projectCards() const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSection();
    void buildContent();
    QWidget* buildEmptyState();
    void clearBody();
    void watchWindow();

    QPointer<RemoteDevelopmentSectionState> m_state;
    workspace::DeveloperWorkspaceSnapshot m_snapshot;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_emptyBox;
    QPointer<CenteredEmptyState> m_empty;
    QPointer<RemoteDevelopmentControlCard> m_card;
    QPointer<RemoteDevelopmentDisabledState> m_disabled;
    QPointer<RemoteProjectGrid> m_grid;
    QPointer<QWidget> m_watchedWindow;
    const l10n::AppLocalizations* m_builtTexts = nullptr;
    Brightness m_builtBrightness = Brightness::light;
};

} // namespace corvane::ui
