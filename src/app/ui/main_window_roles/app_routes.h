#pragma once

#include <QString>
#include <QStringList>

namespace corvane::ui {

// The names of the root view's routes (appScreens() builds their screens).
class AppRoutes final {
public:
    AppRoutes() = delete;

    static inline const QString startup = QStringLiteral("/startup"); // the initial route
    static inline const QString signIn = QStringLiteral("/");
    static inline const QString home = QStringLiteral("/home");
    static inline const QString settings = QStringLiteral("/settings");

    // The four routes, in this order.
    static QStringList names() { return { startup, signIn, home, settings }; }
};

} // namespace corvane::ui
