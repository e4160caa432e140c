// Stands in for the app library: hands the hosting view a root widget that
// lists the plugin keys it found, and a teardown that notes what still
// exists when it runs (as a property of the application object).

#include "platform/hosting_view.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

extern "C" Q_DECL_EXPORT void corvane_app_main(corvane::platform::HostingView* view)
{
    auto* root = new QLabel(view->pluginRegistry().keys().join(QLatin1Char(',')));
    root->setObjectName(QStringLiteral("stub-root"));
    view->setRootWidget(root);
    view->setTeardown([view, guardedRoot = QPointer<QLabel>(root)] {
        const QStringList keys = view->pluginRegistry().keys();
        bool halvesAlive = !keys.isEmpty();
        for (const QString& key : keys)
            halvesAlive = halvesAlive && view->pluginRegistry().plugin(key);
        QCoreApplication::instance()->setProperty("stubTeardownSawPluginHalves", halvesAlive);
        QCoreApplication::instance()->setProperty("stubTeardownSawRoot", !guardedRoot.isNull());
    });
}
