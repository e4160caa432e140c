#include "ui_test_fixture.h"

#include "ui/kit/route_stack.h"
#include "ui/theme/app_colors.h"

#include <QColor>
#include <QGuiApplication>
#include <QLabel>

namespace corvane::testing {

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
