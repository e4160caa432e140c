#pragma once

#include "workspace/models/developer_workspace_snapshot.h"

#include <QList>
#include <QWidget>

class QPushButton;

namespace corvane::ui {

class DevSetupProjectFilterButton;
class MainWindowContext;
class MainWindowTools;
struct MainWindowRoles;
class ThemedLabel;
class ToolCategorySection;

// The development-setup section: a header row (when the tool statuses were
// last stored, the project filter when there are projects, the re-check
// button), the filter's hint line, and the tool categories that have tools
// for the filter. Built from the snapshot, the filter, the queue and the
// window when it takes its texts; it keeps nothing (the tool buttons hand
// their colours to the next build through ToolButtonFills).
class DevSetupTab final : public QWidget {
    Q_OBJECT
public:
    DevSetupTab(MainWindowContext& window, MainWindowTools& tools, workspace::DeveloperWorkspaceSnapshot snapshot,
        QWidget* parent = nullptr);

    // The section as the main window's pane shows it: in the panel surface.
    static QWidget* build(const MainWindowRoles& window, const workspace::DeveloperWorkspaceSnapshot& snapshot);

    // Null until built, or when not shown.
    ThemedLabel* lastCheckedLabel() const { return m_lastChecked; }
    DevSetupProjectFilterButton* filterButton() const { return m_filter; }
    QPushButton* recheckButton() const { return m_recheck; }
    ThemedLabel* hintLabel() const { return m_hint; }
    const QList<ToolCategorySection*>& sections() const { return m_sections; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    MainWindowContext& m_window;
    MainWindowTools& m_tools;
    workspace::DeveloperWorkspaceSnapshot m_snapshot;
    ThemedLabel* m_lastChecked = nullptr;
    DevSetupProjectFilterButton* m_filter = nullptr;
    QPushButton* m_recheck = nullptr;
    ThemedLabel* m_hint = nullptr;
    QList<ToolCategorySection*> m_sections;
    bool m_built = false;
};

} // namespace corvane::ui
