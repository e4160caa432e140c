#include "project_action_button.h"

#include "ui/kit/automation_id.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/media_image.h"
#include "ui/kit/themed_label.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

namespace corvane::ui {

namespace {

constexpr int glyphSize = 16;

QWidget* glyphView(const QString& glyph, bool active)
{
    auto* icon = new IconView(glyph, glyphSize);
    icon->setColorRole(active ? &AppColorPalette::textPrimary : &AppColorPalette::textSecondary);
    return icon;
}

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

    QWidget* icon = nullptr;
    if (assetPath && !assetPath->isEmpty()) {
        const bool active = m_hasAction;
        auto* image = new MediaImage(*assetPath, glyphSize, [glyph, active] { return glyphView(glyph, active); });
        image->setFit(MediaImage::Fit::contain);
        icon = image;
    } else {
        icon = glyphView(glyph, m_hasAction);
    }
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
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    } else {
        setEnabled(false);
        setCursor(Qt::ArrowCursor);
        auto* opacity = new QGraphicsOpacityEffect(this);
        opacity->setOpacity(0.45);
        setGraphicsEffect(opacity);
    }
}

} // namespace corvane::ui
