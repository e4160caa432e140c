#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane::ui {

class ElidedLabel;
class SettingsMenuButton;

// The signed-in user in the settings: the avatar (the picture at the avatar
// URL, else the initials on a gradient), the name and, when there is one,
// the e-mail, and the user menu with Edit and Logout.
class SettingsUserCard final : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        QString menuTooltip;
        QString edit;
        QString logout;
    };

    SettingsUserCard(const QString& initials, const QString& displayName, const QString& email,
        std::optional<QString> avatarUrl, const Texts& texts, std::function<void()> onEdit,
        std::function<void()> onLogout, QWidget* parent = nullptr);

    QWidget* avatar() const { return m_avatar; }
    // True while the initials show (no picture, or it failed to load).
    bool showsInitials() const;
    ElidedLabel* nameLabel() const { return m_name; }
    ElidedLabel* emailLabel() const { return m_email; }
    SettingsMenuButton* menu() const { return m_menu; }

    static constexpr int avatarSize = 52;

private:
    QWidget* m_avatar;
    ElidedLabel* m_name;
    ElidedLabel* m_email;
    SettingsMenuButton* m_menu;
};

} // namespace corvane::ui
