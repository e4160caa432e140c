/*
 * Builds a settings row from an optional icon, a title, a subtitle and a trailing widget. Whether
 * a callback was given decides how the row behaves: with one it acts as a button, without one it
 * only presents its content.
 */
#include "settings_action_row.h"

#include "ui/kit/elided_label.h"
#include "ui/kit/media_image.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane::ui {

SettingsActionRow::SettingsActionRow(const QString& title, const QString& subtitle, QWidget* trailing,
    std::function<void()> onTap, std::optional<QString> iconAsset, QWidget* parent)
    : TileButton(parent)
    , m_title(new ElidedLabel(title))
    , m_subtitle(new ElidedLabel(subtitle, 2))
    , m_trailing(trailing ? trailing : new QWidget)
    , m_onTap(std::move(onTap))
{
    setRadius(10);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    // Tests the member because the parameter has been moved from. Without an action the row shows
    // the plain arrow and is left out of keyboard focus.
    if (!m_onTap) {
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    m_title->setFontSpec(14, QFont::DemiBold);
    m_subtitle->setFontSpec(12);
    m_subtitle->setColorRole(&AppColorPalette::textSecondary);
    // A hidden label takes no room in the layout, so a row without a subtitle has its title
    // centred alone.
    m_subtitle->setVisible(!subtitle.isEmpty());
    // A second line takes the room it needs.
    QSizePolicy wrapping(QSizePolicy::Preferred, QSizePolicy::Minimum);
    wrapping.setHeightForWidth(true);
    m_subtitle->setSizePolicy(wrapping);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 8, 10);
    layout->setSpacing(12);
    // A missing asset and an empty name are treated alike: no image is created and the texts move
    // to the row's edge.
    if (iconAsset && !iconAsset->isEmpty()) {
        auto* image = new MediaImage(*iconAsset, iconSize, [] { return new QWidget; });
        image->setFit(MediaImage::Fit::contain);
        image->setCornerRadius(6);
        m_icon = image;
        layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);
    layout->addWidget(m_trailing, 0, Qt::AlignVCenter);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A row without an action can still be clicked, so the callback is checked here as well.
        if (m_onTap)
            m_onTap();
    });
}

} // namespace corvane::ui

#include "moc_settings_action_row.cpp"
