#include "app_routes.h"

namespace corvane::ui {

QList<RouteBuilder> AppRoutes::builders()
{
    return {
        { startup, {} },
        { signIn, {} },
        { home, {} },
        // The settings screen plugs in here.
        { settings, {} },
    };
}

} // namespace corvane::ui
