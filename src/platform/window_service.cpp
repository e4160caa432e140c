/*
 * Tracks one main window for the whole process in a static QPointer, which becomes null when the
 * widget is destroyed, so currentMainWindow() never returns a dangling pointer.
 */
#include "window_service.h"

namespace corvane::platform {

QPointer<QWidget>& WindowService::mainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

void WindowService::setMainWindow(QWidget* window)
{
    mainWindow() = window;
}

QWidget* WindowService::currentMainWindow()
{
    return mainWindow().data();
}

void WindowService::show(QWidget* window)
{
    if (!window)
        return;
    // Clears only the minimised bit, so a maximised window stays maximised.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace corvane::platform
