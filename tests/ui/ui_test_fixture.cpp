/*
 * Gives the UI tests their fixed light and dark palettes, a contrast measure and a route stack
 * that is ready to use.
 */
#include "ui_test_fixture.h"

#include "ui/kit/route_stack.h"
#include "ui/theme/app_colors.h"

#include <QColor>
#include <QGuiApplication>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace corvane::testing {

namespace {

double relativeLuminance(const QColor& color)
{
    // Undoes the sRGB curve for one channel between 0 and 1: small values are linear, the rest
    // follow a power.
    const auto channel
        = [](double value) { return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

} // namespace

QPalette desktopPalette(bool dark)
{
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xEF, 0xEF, 0xEF));
    palette.setColor(QPalette::WindowText, dark ? QColor(0xEE, 0xEE, 0xEE) : QColor(0x10, 0x10, 0x10));
    return palette;
}

void resetToLightDesktop()
{
    ui::AppColors::clearRecordedBrightnessForTesting();
    QGuiApplication::setPalette(desktopPalette(false));
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::unique_ptr<ui::RouteStack> makeOneScreenStack()
{
    auto stack = std::make_unique<ui::RouteStack>(
        QList<ui::RouteBuilder> { { QStringLiteral("/"), [] { return new QLabel(QStringLiteral("screen")); } } });
    stack->setTransitionDuration(0);
    stack->resize(800, 600);
    stack->push(QStringLiteral("/"));
    return stack;
}

} // namespace corvane::testing
