#include "corvane_app.h"

namespace corvane::ui {

CorvaneApp::CorvaneApp(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("corvane-app-root"));
}

} // namespace corvane::ui
