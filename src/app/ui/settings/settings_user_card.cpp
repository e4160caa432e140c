/*
 * Lays out a row of avatar, name above e-mail, and menu. The constructor picks the kind of avatar
 * once: plain initials without a URL, else an image that can fall back to initials. showsInitials
 * works from the avatar's type, so a further kind of avatar has to be handled there too.
 */
#include "settings_user_card.h"

#include "initials_avatar.h"
#include "settings_menu_button.h"

#include "ui/kit/elided_label.h"
#include "ui/kit/media_image.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane::ui {

SettingsUserCard::SettingsUserCard(const QString& initials, const QString& displayName, const QString& email,
    std::optional<QString> avatarUrl, const Texts& texts, std::function<void()> onEdit, std::function<void()> onLogout,
    QWidget* parent)
    : QWidget(parent)
    , m_avatar(nullptr)
    , m_name(new ElidedLabel(displayName))
    , m_email(new ElidedLabel(email))
    , m_menu(new SettingsMenuButton(texts.menuTooltip,
          {
              { texts.edit, QStringLiteral("local-settings-edit-user"), std::move(onEdit) },
              { texts.logout, QStringLiteral("local-settings-logout"), std::move(onLogout) },
          }))
{
    setObjectName(QStringLiteral("local-settings-user-card"));
    m_menu->setObjectName(QStringLiteral("local-settings-user-menu"));
    // No URL, an empty one and one of spaces only all count as no picture.
    const QString url = avatarUrl.value_or(QString()).trimmed();
    if (url.isEmpty()) {
        m_avatar = new InitialsAvatar(initials, avatarSize);
    } else {
        // The factory holds its own copy of the initials, so it does not depend on the
        // constructor's reference parameter when it is called later.
        auto* image = new MediaImage(url, avatarSize, [initials] { return new InitialsAvatar(initials, avatarSize); });
        // Scales with the avatar: 52 * 0.28 = 14.56 px.
        image->setCornerRadius(avatarSize * 0.28);
        m_avatar = image;
    }
    m_name->setFontSpec(16, QFont::Bold);
    m_email->setFontSpec(13);
    m_email->setColorRole(&AppColorPalette::textSecondary);
    // A hidden label takes no room in the layout, so the name then has the column to itself.
    m_email->setVisible(!email.isEmpty());

    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(m_name);
    lines->addWidget(m_email);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 8, 12);
    layout->setSpacing(14);
    layout->addWidget(m_avatar, 0, Qt::AlignVCenter);
    layout->addLayout(lines, 1);
    layout->addWidget(m_menu, 0, Qt::AlignVCenter);
}

bool SettingsUserCard::showsInitials() const
{
    if (qobject_cast<InitialsAvatar*>(m_avatar))
        return true;
    const auto* image = qobject_cast<MediaImage*>(m_avatar);
    return image && image->showsFallback();
}

} // namespace corvane::ui

#include "moc_settings_user_card.cpp"
