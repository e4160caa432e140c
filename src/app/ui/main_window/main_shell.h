#pragma once

#include "page_storage.h"
#include "ui/main_window_roles/main_window_roles.h"

#include <QWidget>

namespace corvane::ui {

class AppSidebar;
class ShellContentPane;
class ShellPageHeader;
class MainWindowViews;

// What the main window shows once a user is signed in and no tool check is
// due: the sidebar, and beside it the page header above the content pane.
// Below 880 px of width the sidebar is compact. Ctrl+K and Meta+K (the
// Command key) open the quick search while the shell has the keyboard.
class MainShell final : public QWidget {
    Q_OBJECT
public:
    static constexpr int compactBelowWidth = 880;
    static bool isCompactWidth(int width) { return width < compactBelowWidth; }

    // pageStorage: the window's scroll offsets, kept across rebuilds.
    MainShell(
        const MainWindowRoles& window, MainWindowViews& views, PageStorage& pageStorage, QWidget* parent = nullptr);

    AppSidebar* sidebar() const { return m_sidebar; }
    ShellPageHeader* header() const { return m_header; }
    ShellContentPane* contentPane() const { return m_content; }
    PageStorage& pageStorage() { return m_pageStorage; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void openSearch();
    void refreshHeader();

    MainWindowContext& m_window;
    MainWindowNavigation& m_navigation;
    PageStorage& m_pageStorage;
    AppSidebar* m_sidebar;
    ShellPageHeader* m_header;
    ShellContentPane* m_content;
};

} // namespace corvane::ui
