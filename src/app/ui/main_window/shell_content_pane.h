#pragma once

#include "snapshot_pane_state.h"
#include "ui/main_window_roles/main_window_roles.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QStackedLayout;

namespace corvane::ui {

class CircularSpinner;
class LinearProgressBar;
class PageStorage;
class WorkspaceLoadFailurePanel;
class MainWindowViews;

// The pane below the page header. The settings section shows the settings
// content, which needs no snapshot; the other sections show a spinner until
// the workspace snapshot is there, the load-failure panel when the first
// load failed, else the section's content in a scroll view (with a thin
// progress bar over it while a visible reload runs).
class ShellContentPane final : public QWidget {
    Q_OBJECT
public:
    static inline const QString mainScrollKey = QStringLiteral("workspace_main_scroll");
    static inline const QString settingsScrollKey = QStringLiteral("workspace_settings_scroll");

    // The window's roles reach the views of the slots.
    ShellContentPane(
        const MainWindowRoles& window, MainWindowViews& views, PageStorage& pageStorage, QWidget* parent = nullptr);

    bool showsSettings() const;
    SnapshotPaneState::Body snapshotBody() const { return m_body; }
    bool showsProgressBar() const;
    QWidget* sectionContent() const { return m_sectionContent; }
    WorkspaceLoadFailurePanel* loadFailurePanel() const;
    QScrollArea* mainScroll() const { return m_mainScroll; }
    QScrollArea* settingsScroll() const { return m_settingsScroll; }

private:
    void rebuild();
    void rebuildSettings();
    void rebuildSnapshotPane();
    QWidget* buildSectionContent();

    const MainWindowRoles m_roles;
    MainWindowContext& m_window;
    MainWindowViews& m_views;
    PageStorage& m_pageStorage;
    QStackedLayout* m_pages;
    QScrollArea* m_settingsScroll;
    QWidget* m_snapshotPage;
    QStackedLayout* m_snapshotBodies;
    QWidget* m_progressPage;
    CircularSpinner* m_spinner;
    QWidget* m_failurePage;
    QPointer<WorkspaceLoadFailurePanel> m_failure;
    QWidget* m_contentPage;
    LinearProgressBar* m_progressBar;
    QWidget* m_progressGap;
    QScrollArea* m_mainScroll;
    QPointer<QWidget> m_sectionContent;
    SnapshotPaneState::Body m_body = SnapshotPaneState::Body::progress;
};

} // namespace corvane::ui
