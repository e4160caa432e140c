/*
 * Turns a colour palette into a QPalette and a style sheet, and puts both on a root widget. The
 * style sheet is a template whose "@name;" marks fill() replaces with the text css() makes of each
 * colour. The colours are fixed at that moment, so a change of brightness needs another apply().
 * That call also marks the root for AppColors::of(), but leaves the process-wide record alone.
 */
#include "corvane_theme.h"

#include "app_colors.h"
#include "color_mix.h"

#include <QWidget>

namespace corvane::ui {

namespace {

// The semicolon belongs to the search text, so "@primary;" does not match inside "@primaryHover;"
// and the order of the list does not matter. A mark in the rules must therefore be followed
// directly by its semicolon. A mark whose name is not in the list stays in the text unreplaced.
QString fill(QString rules, const QList<QPair<QString, QColor>>& colors)
{
    for (const auto& [name, color] : colors)
        rules.replace(QLatin1Char('@') + name + QLatin1Char(';'), CorvaneTheme::css(color) + QLatin1Char(';'));
    return rules;
}

} // namespace

// An opaque colour becomes #rrggbb; any other becomes rgba() with its alpha as an integer up to
// 255. The light primary at opacity 0.08 gives rgba(99, 102, 241, 20).
QString CorvaneTheme::css(const QColor& color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QPalette CorvaneTheme::palette(const AppColorPalette& c)
{
    QPalette p;
    const QColor white(Qt::white);
    p.setColor(QPalette::Window, c.background);
    p.setColor(QPalette::WindowText, c.textPrimary);
    p.setColor(QPalette::Base, c.surface);
    p.setColor(QPalette::AlternateBase, c.surfaceMuted);
    p.setColor(QPalette::Text, c.textPrimary);
    p.setColor(QPalette::PlaceholderText, c.textSecondary);
    p.setColor(QPalette::Button, c.surface);
    p.setColor(QPalette::ButtonText, c.textPrimary);
    p.setColor(QPalette::BrightText, white);
    p.setColor(QPalette::Highlight, c.primary);
    // White in both brightnesses, because selected text lies on the primary colour.
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::Link, c.primary);
    p.setColor(QPalette::ToolTipBase, c.surface);
    p.setColor(QPalette::ToolTipText, c.textPrimary);
    p.setColor(QPalette::Mid, c.border);
    p.setColor(QPalette::Dark, c.borderStrong);
    // The disabled colours must come last: setColor() without a group writes all groups and would
    // overwrite them.
    p.setColor(QPalette::Disabled, QPalette::WindowText, withAlpha(c.textPrimary, 0.38));
    p.setColor(QPalette::Disabled, QPalette::Text, withAlpha(c.textPrimary, 0.38));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, withAlpha(c.textPrimary, 0.38));
    return p;
}

// The template is built once, and fill() works on its own copy, so both brightnesses start from
// the same text. Outlined buttons have 1 px less padding than filled ones to make room for their
// border: 9 + 1 and 19 + 1 equal 10 and 20. The pressed rule stands after the hover rule because a
// held button matches both and the later one wins.
QString CorvaneTheme::styleSheet(const AppColorPalette& c)
{
    // Buttons: filled (primary, white text), outlined (surface fill, border)
    // and text buttons (primary text), all with a 6 px radius. Dialog
    // surfaces have an 8 px radius and a border; notices float on the
    // sidebar colour.
    static const QString rules = QStringLiteral(R"(
QLabel { color: @textPrimary; background: transparent; }
QToolTip { color: @textPrimary; background: @surface; border: 1px solid @border; padding: 4px; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }
QPushButton[variant="filled"] { background: @primary; color: #ffffff; border: none; border-radius: 6px;
    padding: 10px 20px; font-weight: 600; }
QPushButton[variant="filled"]:hover { background: @primaryHover; }
QPushButton[variant="filled"]:pressed { background: @primaryPressed; }
QPushButton[variant="filled"]:disabled { background: @disabledFill; color: @filledDisabledContent; }
QPushButton[variant="outlined"] { background: @surface; color: @textPrimary; border: 1px solid @border;
    border-radius: 6px; padding: 9px 19px; font-weight: 600; }
QPushButton[variant="outlined"]:hover { background: @surfaceMuted; }
QPushButton[variant="outlined"]:disabled { color: @disabledText; }
QPushButton[variant="text"] { background: transparent; color: @primary; border: none; border-radius: 6px;
    padding: 8px 12px; font-weight: 600; }
QPushButton[variant="text"]:hover { background: @primaryOverlay; }
QPushButton[variant="text"]:disabled { color: @disabledText; }
QFrame#corvane-dialog-surface { background: @surface; border: 1px solid @border; border-radius: 8px; }
QFrame#corvane-notice { background: @sidebar; border-radius: 6px; }
QFrame#corvane-notice QLabel { color: @textPrimary; }
QFrame#corvane-notice[tone="inverse"] { background: @inverseNotice; }
QLineEdit, QPlainTextEdit, QTextEdit { background: @surface; color: @textPrimary; border: 1px solid @border;
    border-radius: 6px; padding: 6px 8px; selection-background-color: @primary; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 1px solid @primary; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle { background: @border; border-radius: 3px; margin: 2px; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
)");
    // Colours that the palette lacks are derived here. darker(110) divides the HSV value by 1.1,
    // so the light primary's value 241 drops to about 219 when pressed. The lightness test tells
    // the themes apart: the light background has about 248 and takes the dark text colour, the
    // dark one about 6 and takes the sidebar colour.
    return fill(rules,
        {
            { QStringLiteral("textPrimary"), c.textPrimary },
            // White notice content needs a dark card: the light
            // theme's sidebar colour is almost white.
            { QStringLiteral("inverseNotice"), c.background.lightness() > 128 ? c.textPrimary : c.sidebar },
            { QStringLiteral("surfaceMuted"), c.surfaceMuted },
            { QStringLiteral("surface"), c.surface },
            { QStringLiteral("sidebar"), c.sidebar },
            { QStringLiteral("border"), c.border },
            { QStringLiteral("primaryHover"), c.primary.lighter(108) },
            { QStringLiteral("primaryPressed"), c.primary.darker(110) },
            { QStringLiteral("primaryOverlay"), withAlpha(c.primary, 0.08) },
            { QStringLiteral("primary"), c.primary },
            { QStringLiteral("disabledFill"), withAlpha(c.textPrimary, 0.12) },
            { QStringLiteral("disabledText"), withAlpha(c.textPrimary, 0.38) },
            { QStringLiteral("filledDisabledContent"), filledButtonContent(c, false) },
        });
}

// The style sheet takes its disabled label colour from here, but has the enabled white written out
// as #ffffff. A change to the white must be made in both places.
QColor CorvaneTheme::filledButtonContent(const AppColorPalette& colors, bool enabled)
{
    return enabled ? QColor(Qt::white) : colors.textPrimary;
}

void CorvaneTheme::apply(QWidget* root, Brightness brightness)
{
    const AppColorPalette& colors = AppColorPalette::of(brightness);
    // Set before the palette and the style sheet, since those two calls send change events at
    // once. A widget that asks AppColors::of() while handling one then finds the new brightness.
    AppColors::setThemeBrightness(root, brightness);
    root->setPalette(palette(colors));
    // Replaces the style sheet the root had before.
    root->setStyleSheet(styleSheet(colors));
}

} // namespace corvane::ui
