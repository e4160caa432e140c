#pragma once

namespace corvane::session {

// The desktop host's window service, bound by name in the running process at
// the first use and kept for the rest of the run.
class WindowServiceBinding final {
public:
    // The host's current main window, or null when there is none (or no host
    // function is found).
    static void* currentMainWindow();
    // Shows the window of a non-null handle and brings it to the front.
    static void show(void* window);
    // Shows the current main window; does nothing without one.
    static void showMainWindow();
};

} // namespace corvane::session
