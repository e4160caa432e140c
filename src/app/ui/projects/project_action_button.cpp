/*
 * Lays out an icon and a label on a tile and connects the tile to the function it was given.
 * Whether that function is empty is read once, in the constructor, and decides between a clickable
 * tile and a disabled, faded one.
 */
#include "project_action_button.h"

#include "ui/kit/automation_id.h"
#include "ui/kit/themed_label.h"
#include "ui/tools/asset_or_icon.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

namespace corvane::ui {

namespace {

constexpr int actionGlyphSize = 16;

} // namespace

ProjectActionButton::ProjectActionButton(const QString& label, const QString& glyph,
    const std::optional<QString>& assetPath, const QString& automationId, std::function<void()> action, QWidget* parent)
    : TileButton(parent)
    , m_label(label)
    , m_hasAction(static_cast<bool>(action))
{
    setFill(&AppColorPalette::panel);
    setRadius(10);
    setAccessibleName(label);
    if (!automationId.isEmpty())
        setAutomationId(this, automationId);

    auto* icon = new AssetOrIcon(assetPath, glyph, actionGlyphSize);
    icon->setColorRole(m_hasAction ? &AppColorPalette::textPrimary : &AppColorPalette::textSecondary);
    // Mouse events over the icon and the label go to the tile, so its whole surface acts as one
    // button.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* text = new ThemedLabel(label);
    text->setFontSpec(15, QFont::Bold);
    text->setColorRole(m_hasAction ? &AppColorPalette::textPrimary : &AppColorPalette::textSecondary);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 9, 14, 9);
    layout->setSpacing(8);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addWidget(text, 0, Qt::AlignVCenter);

    if (m_hasAction) {
        // m_hasAction was read before this move, so the function is known to be callable and needs
        // no test at each click.
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    } else {
        setEnabled(false);
        setCursor(Qt::ArrowCursor);
        // The effect fades the tile together with its icon and label, and the button owns it.
        auto* opacity = new QGraphicsOpacityEffect(this);
        opacity->setOpacity(0.45);
        setGraphicsEffect(opacity);
    }
}

} // namespace corvane::ui

#include "moc_project_action_button.cpp"
