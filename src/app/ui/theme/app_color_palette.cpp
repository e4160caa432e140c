/*
 * Holds the two constant colour tables and picks one by brightness. A table is built on the first
 * call of its accessor and then stays until the program ends, so callers may keep the reference
 * they get.
 */
#include "app_color_palette.h"

namespace corvane::ui {

namespace {

// The value reads 0xAARRGGBB: 0xFF6366F1 is opaque, with red 0x63, green 0x66 and blue 0xF1.
// fromRgba() keeps the alpha byte, which QColor's constructor from a QRgb ignores.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

} // namespace

const AppColorPalette& AppColorPalette::light()
{
    // The named initializers must follow the order of the struct's fields. A field left out still
    // compiles and holds an invalid QColor.
    static const AppColorPalette palette {
        .background = argb(0xFFF5F7FB),
        .surface = argb(0xFFFFFFFF),
        .sidebar = argb(0xFFF7F9FC),
        .surfaceMuted = argb(0xFFF0F4FA),
        .panel = argb(0xFFFBFCFE),
        .primary = argb(0xFF6366F1),
        .accent = argb(0xFF059669),
        .tertiary = argb(0xFF64748B),
        .primarySoft = argb(0xFFE6E9FF),
        .textPrimary = argb(0xFF171923),
        .textSecondary = argb(0xFF5F6578),
        .caption = argb(0xFF858CA0),
        .border = argb(0xFFD8DEEA),
        .borderStrong = argb(0xFFBFC7D9),
        .success = argb(0xFF059669),
        .warning = argb(0xFFD97706),
        .danger = argb(0xFFDC2626),
    };
    return palette;
}

const AppColorPalette& AppColorPalette::dark()
{
    static const AppColorPalette palette {
        .background = argb(0xFF050508),
        .surface = argb(0xFF0A0A10),
        .sidebar = argb(0xFF0D0D14),
        .surfaceMuted = argb(0xFF12121C),
        .panel = argb(0xFF101018),
        .primary = argb(0xFF818CF8),
        .accent = argb(0xFF10B981),
        .tertiary = argb(0xFF6E7691),
        .primarySoft = argb(0xFF181C34),
        .textPrimary = argb(0xFFF2F1FB),
        .textSecondary = argb(0xFF9B98B0),
        .caption = argb(0xFF65647A),
        .border = argb(0xFF1E1E28),
        .borderStrong = argb(0xFF2E2E3C),
        .success = argb(0xFF10B981),
        .warning = argb(0xFFF59E0B),
        .danger = argb(0xFFF87171),
    };
    return palette;
}

const AppColorPalette& AppColorPalette::of(Brightness brightness)
{
    return brightness == Brightness::dark ? dark() : light();
}

} // namespace corvane::ui
