#pragma once

#include "ui/kit/route_stack.h"

#include <QList>
#include <QString>

namespace corvane::ui {

// The route table of the root view. Each screen takes no arguments.
class AppRoutes final {
public:
    AppRoutes() = delete;

    static inline const QString startup = QStringLiteral("/startup"); // the initial route
    static inline const QString signIn = QStringLiteral("/");
    static inline const QString home = QStringLiteral("/home");
    static inline const QString settings = QStringLiteral("/settings");

    // The four routes, in this order, with the factories of their screens.
    static QList<RouteBuilder> builders();
};

} // namespace corvane::ui
