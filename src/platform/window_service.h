#pragma once

#include <QPointer>
#include <QWidget>

namespace corvane::platform {

// The host side of the window service: keeps track of the main window and
// brings a window forward. The host exports the C functions the app library
// binds by name (see the host's window_service_exports.cpp).
class WindowService final {
public:
    static void setMainWindow(QWidget* window);
    static QWidget* currentMainWindow();
    // Shows the window, restores it when minimised and raises it.
    static void show(QWidget* window);

private:
    static QPointer<QWidget>& mainWindow();
};

} // namespace corvane::platform
