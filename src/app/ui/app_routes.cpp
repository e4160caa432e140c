/*
 * Pairs the path of each route with a factory that builds its screen on demand, so no screen
 * exists until its factory is called.
 */
#include "app_routes.h"

#include "app_services.h"

#include "main/main_scaffold.h"
#include "screens/auth_screen.h"
#include "screens/startup_screen.h"
#include "settings/settings_screen.h"

namespace corvane::ui {

QStringList AppRoutes::names()
{
    return { startup, signIn, home, settings };
}

QList<RouteBuilder> AppRoutes::builders(const AppServices& services)
{
    // Each factory captures its own copy of services, since the reference may be gone by the time
    // the factory runs. Keep the order equal to names().
    return {
        { startup, [services] { return new StartupScreen(StartupServices::app(services)); } },
        { signIn, [services] { return new AuthScreen(services.session); } },
        { home, [services] { return new MainScaffold(MainWindowSetup::app(services)); } },
        { settings, [services] { return new SettingsScreen(SettingsContent::Services::app(services)); } },
    };
}

} // namespace corvane::ui
