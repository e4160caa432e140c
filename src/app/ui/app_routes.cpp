#include "app_routes.h"

#include "main/main_scaffold.h"

#include "screens/auth_screen.h"
#include "screens/startup_screen.h"
#include "settings/settings_screen.h"

namespace corvane::ui {

QList<RouteBuilder> AppRoutes::builders()
{
    return {
        { startup, [] { return new StartupScreen; } },
        { signIn, [] { return new AuthScreen; } },
        { home, [] { return new MainScaffold; } },
        { settings, [] { return new SettingsScreen; } },
    };
}

} // namespace corvane::ui
