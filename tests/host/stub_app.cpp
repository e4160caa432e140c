// Stands in for the app library: hands the hosting view a root widget that
// lists the plugin keys it found.

#include "platform/hosting_view.h"

#include <QLabel>

extern "C" Q_DECL_EXPORT void corvane_app_main(corvane::platform::HostingView* view)
{
    auto* root = new QLabel(view->pluginRegistry().keys().join(QLatin1Char(',')));
    root->setObjectName(QStringLiteral("stub-root"));
    view->setRootWidget(root);
}
