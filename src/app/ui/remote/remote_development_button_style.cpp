/*
 * Styles push buttons as filled or outlined, each with a glyph icon that has a normal and a
 * disabled colour. Colours are read from the button's palette once and written into the style
 * sheet and pixmaps as fixed values.
 */
#include "remote_development_button_style.h"

#include "ui/kit/button_variant.h"
#include "ui/kit/icon_font.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/corvane_theme.h"

#include <QPushButton>

namespace corvane::ui {

namespace {

constexpr int remoteGlyphSize = 18;

QIcon glyphIcon(const QString& glyph, const QColor& normal, const QColor& disabled)
{
    QIcon icon;
    // Both modes get their own pixmap, so Qt switches to the chosen disabled colour instead of
    // deriving one.
    icon.addPixmap(IconFont::pixmap(glyph, normal, remoteGlyphSize, 2.0), QIcon::Normal);
    icon.addPixmap(IconFont::pixmap(glyph, disabled, remoteGlyphSize, 2.0), QIcon::Disabled);
    return icon;
}

} // namespace

void RemoteDevelopmentButtonStyle::filled(QPushButton* button, ColorRole fill, const QString& glyph)
{
    const AppColorPalette& colors = AppColors::of(button);
    const QColor tone = colors.*fill;
    setButtonVariant(button, ButtonVariant::filled);
    // The order of the rules matters: among equally specific rules the last match wins, so pressed
    // overrides hover.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: #ffffff; }"
                       " QPushButton:hover { background: %2; }"
                       " QPushButton:pressed { background: %3; }"
                       " QPushButton:disabled { background: %4; color: %5; }")
            .arg(CorvaneTheme::css(tone), CorvaneTheme::css(tone.lighter(108)), CorvaneTheme::css(tone.darker(110)),
                CorvaneTheme::css(colors.surfaceMuted), CorvaneTheme::css(colors.textSecondary)));
    button->setIcon(glyphIcon(glyph, Qt::white, colors.textSecondary));
    button->setIconSize(QSize(remoteGlyphSize, remoteGlyphSize));
}

void RemoteDevelopmentButtonStyle::outlined(QPushButton* button, const QString& glyph)
{
    const AppColorPalette& colors = AppColors::of(button);
    setButtonVariant(button, ButtonVariant::outlined);
    QColor disabled = colors.textPrimary;
    // Changes a copy, so the palette's text colour stays opaque for the normal glyph.
    disabled.setAlphaF(0.38F);
    button->setIcon(glyphIcon(glyph, colors.textPrimary, disabled));
    button->setIconSize(QSize(remoteGlyphSize, remoteGlyphSize));
}

} // namespace corvane::ui
