#pragma once

#include "session/user_organization.h"
#include "ui/kit/tile_button.h"

#include <functional>

namespace corvane::session {
class AuthSessionService;
}

namespace corvane::ui {

class ElidedLabel;
class OrganizationLogo;

// The selected organization in the settings: its logo, its name and the
// line of its role and project count, and an unfold icon; a click opens the
// organization switcher.
class SelectedOrganizationRow final : public TileButton {
    Q_OBJECT
public:
    SelectedOrganizationRow(const session::AuthSessionService& session, const session::UserOrganization& organization,
        const QString& projectLine, std::function<void()> onTap, QWidget* parent = nullptr);

    OrganizationLogo* logo() const { return m_logo; }
    ElidedLabel* nameLabel() const { return m_name; }
    ElidedLabel* projectLineLabel() const { return m_projectLine; }

    static constexpr int logoSize = 46;

private:
    OrganizationLogo* m_logo;
    ElidedLabel* m_name;
    ElidedLabel* m_projectLine;
};

} // namespace corvane::ui
