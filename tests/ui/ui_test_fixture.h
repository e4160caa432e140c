#pragma once

#include <QPalette>

class QColor;

#include <memory>

namespace corvane::ui {
class RouteStack;
}

namespace corvane::testing {

// A desktop palette as the system would hand it over, light or dark.
QPalette desktopPalette(bool dark);

// Forgets the brightness the app colours recorded and sets the light
// desktop palette, so every test starts from the same appearance.
void resetToLightDesktop();

// The contrast ratio of two opaque colours as WCAG 2 defines it: from 1
// (the same luminance) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// A route stack, 800x600 and not yet shown, without transition animations,
// whose one plain screen at "/" is pushed.
std::unique_ptr<ui::RouteStack> makeOneScreenStack();

} // namespace corvane::testing
