#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

// The sidebar's organization button, by the selected organization: without
// one an add-organization tile ("sidebar-no-org"), with one its logo and,
// wide, its name ("sidebar-organization-name"). A click opens the switcher,
// except while the session loads with an organization selected.
class SidebarOrganizationButton final : public QWidget {
    Q_OBJECT
public:
    SidebarOrganizationButton(
        session::AuthSessionService& session, std::function<void()> onTap, bool compact, QWidget* parent = nullptr);

    void setCompact(bool compact);
    // Builds the form of the session's current state.
    void rebuild();
    QAbstractButton* button() const { return m_button; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QAbstractButton* buildNoOrganization();
    QAbstractButton* buildSelected();
    void handleClick();

    session::AuthSessionService& m_session;
    std::function<void()> m_onTap;
    bool m_compact;
    QPointer<QAbstractButton> m_button;
};

} // namespace corvane::ui
