// The app library's one exported symbol: the hosting view calls it once the
// host has registered its plugin halves.

#include "core/app_platform.h"
#include "core/async.h"
#include "core/service_registry.h"
#include "startup.h"

#include "platform/hosting_view.h"

#include <QCoreApplication>

namespace {

void destroyServices()
{
    // Services outlive every screen. They go with the hosting view, before
    // the plugin halves they hold pointers to; at the latest with the
    // application object.
    corvane::core::di().clear();
}

} // namespace

extern "C" Q_DECL_EXPORT void corvane_app_main(corvane::platform::HostingView* view)
{
    corvane::core::AppPlatform::installFromRegistry(view->pluginRegistry());
    view->setTeardown(destroyServices);
    qAddPostRoutine(destroyServices);
    corvane::core::spawnDetached(corvane::appMain(QCoreApplication::arguments(), view));
}
