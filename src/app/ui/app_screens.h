#pragma once

#include "ui/kit/route_stack.h"

#include <QList>

namespace corvane::ui {

struct AppServices;

// The route table of the root view: the four routes of AppRoutes, in their
// order, with the factories of their screens on the app's services. Each
// screen takes no arguments.
QList<RouteBuilder> appScreens(const AppServices& services);

} // namespace corvane::ui
