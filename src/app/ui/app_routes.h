#pragma once

#include "ui/kit/route_stack.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane::ui {

struct AppServices;

// The route table of the root view. Each screen takes no arguments.
class AppRoutes final {
public:
    AppRoutes() = delete;

    static inline const QString startup = QStringLiteral("/startup"); // the initial route
    static inline const QString signIn = QStringLiteral("/");
    static inline const QString home = QStringLiteral("/home");
    static inline const QString settings = QStringLiteral("/settings");

    // The four routes, in this order.
    static QStringList names();
    // The four routes, in that order, with the factories of their screens
    // on the app's services.
    static QList<RouteBuilder> builders(const AppServices& services);
};

} // namespace corvane::ui
