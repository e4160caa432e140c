#include "app_routes.h"

#include "main/main_scaffold.h"

#include "screens/auth_screen.h"
#include "screens/startup_screen.h"

namespace corvane::ui {

QList<RouteBuilder> AppRoutes::builders()
{
    return {
        { startup, [] { return new StartupScreen; } },
        { signIn, [] { return new AuthScreen; } },
        { home, [] { return new MainScaffold; } },
        // The settings screen plugs in here.
        { settings, {} },
    };
}

} // namespace corvane::ui
