/*
 * Ties steps to a platform and picks the first route that can run there in full.
 */
#include "install_step.h"

#include <algorithm>
#include <utility>

namespace corvane::workspace {

InstallStep onlyOn(core::Platform platform, InstallStep step)
{
    step.onlyOn = platform;
    return step;
}

InstallSteps chooseRoute(const QList<InstallSteps>& routes, core::Platform platform)
{
    for (const InstallSteps& route : routes) {
        // An empty route counts as fitting, so it would be chosen before all later ones.
        if (std::all_of(
                route.cbegin(), route.cend(), [platform](const InstallStep& step) { return step.fits(platform); }))
            return route;
    }
    return {};
}

} // namespace corvane::workspace
