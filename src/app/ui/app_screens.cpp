/*
 * Builds the list that ties the route paths of AppRoutes to the factories of their screens;
 * calling it creates no screen yet.
 */
#include "app_screens.h"

#include "ui/main_window/main_scaffold.h"
#include "ui/main_window_roles/app_routes.h"
#include "ui/main_window_roles/app_services.h"
#include "ui/screens/auth_screen.h"
#include "ui/screens/startup_screen.h"
#include "ui/settings/settings_screen.h"

namespace corvane::ui {

QList<RouteBuilder> appScreens(const AppServices& services)
{
    // The lambdas hold services by value, so they stay usable after the caller's object is gone.
    // Sign-in is handed only the session, the other screens a set derived from all services.
    return {
        { AppRoutes::startup, [services] { return new StartupScreen(StartupServices::app(services)); } },
        { AppRoutes::signIn, [services] { return new AuthScreen(services.session); } },
        { AppRoutes::home, [services] { return new MainScaffold(MainWindowSetup::app(services)); } },
        { AppRoutes::settings, [services] { return new SettingsScreen(SettingsContent::Services::app(services)); } },
    };
}

} // namespace corvane::ui
