#include "app_routes.h"

#include "screens/auth_screen.h"
#include "screens/home_placeholder_screen.h"
#include "screens/startup_screen.h"

namespace corvane::ui {

QList<RouteBuilder> AppRoutes::builders()
{
    return {
        { startup, [] { return new StartupScreen; } },
        { signIn, [] { return new AuthScreen; } },
        // Until the main window is built.
        { home, [] { return new HomePlaceholderScreen; } },
        // The settings screen plugs in here.
        { settings, {} },
    };
}

} // namespace corvane::ui
