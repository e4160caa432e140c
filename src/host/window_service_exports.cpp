// The window service the app library binds by name in this process.

#include "platform/window_service.h"

extern "C" Q_DECL_EXPORT void* native_window_manager_get_current()
{
    return corvane::platform::WindowService::currentMainWindow();
}

extern "C" Q_DECL_EXPORT void native_window_show(void* window)
{
    corvane::platform::WindowService::show(static_cast<QWidget*>(window));
}
