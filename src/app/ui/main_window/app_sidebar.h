/*
 * Declares the sidebar as a plain child widget that gets its session, starting section, form and
 * callbacks through the constructor. The owner moves the selection and switches the compact form
 * through the setters. The child widgets are handed out as non-owning pointers.
 */
#pragma once

#include "ui/main_window_roles/desktop_section.h"

#include <QMap>
#include <QWidget>

#include <functional>

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

class ShellSearchTrigger;
class SidebarNavButton;
class SidebarOrganizationButton;

// The main window's sidebar: the organization button, the quick-search
// trigger and the four section items, 72 px wide when compact, else 272 px.
class AppSidebar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int compactWidth = 72;
    static constexpr int wideWidth = 272;

    // A callback left unset is an empty std::function, and invoking one without testing it first
    // throws std::bad_function_call.
    struct Actions {
        std::function<void(DesktopSection)> onSelectSection;
        std::function<void()> onOrganizationTap;
        std::function<void()> onSearch;
    };

    AppSidebar(session::AuthSessionService& session, DesktopSection selected, bool compact, Actions actions,
        QWidget* parent = nullptr);

    void setSelectedSection(DesktopSection section);
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    // Follows the session (the organization button).
    void rebuildOrganization();

    SidebarOrganizationButton* organizationButton() const { return m_organization; }
    ShellSearchTrigger* searchTrigger() const { return m_search; }
    // QMap::value() returns a null pointer for a section without an entry and never inserts one,
    // so callers must allow for null.
    SidebarNavButton* itemFor(DesktopSection section) const { return m_items.value(section); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void applyForm();

    DesktopSection m_selected;
    bool m_compact;
    Actions m_actions;
    SidebarOrganizationButton* m_organization;
    ShellSearchTrigger* m_search;
    QMap<DesktopSection, SidebarNavButton*> m_items;
};

} // namespace corvane::ui
