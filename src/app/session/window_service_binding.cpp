/*
 * Calls the host's window functions through pointers found by name, so the program needs no
 * link-time dependency on them. A name that is not found leaves its pointer null, and the callers
 * check for that before each call.
 */
#include "window_service_binding.h"

#include <dlfcn.h>

namespace corvane::session {

namespace {

using GetCurrent = void* (*)();
using Show = void (*)(void*);

struct Functions {
    GetCurrent getCurrent = nullptr;
    Show show = nullptr;
};

// A failed lookup is kept too: a name that becomes available after the first use is not picked up.
const Functions& functions()
{
    // Looked up once, at the first use; the host exports both names.
    static const Functions bound = [] {
        Functions f;
        // The cast is unchecked, so GetCurrent and Show must match the exported functions'
        // signatures exactly.
        f.getCurrent = reinterpret_cast<GetCurrent>(::dlsym(RTLD_DEFAULT, "native_window_manager_get_current"));
        f.show = reinterpret_cast<Show>(::dlsym(RTLD_DEFAULT, "native_window_show"));
        return f;
    }();
    return bound;
}

} // namespace

void* WindowServiceBinding::currentMainWindow()
{
    return functions().getCurrent ? functions().getCurrent() : nullptr;
}

void WindowServiceBinding::show(void* window)
{
    if (window && functions().show)
        functions().show(window);
}

void WindowServiceBinding::showMainWindow()
{
    if (void* window = currentMainWindow())
        show(window);
}

} // namespace corvane::session
