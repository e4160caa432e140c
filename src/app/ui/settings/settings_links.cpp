/*
 * Collects the frontend links for the settings as all or nothing: a StateError from any of them is
 * logged and goes no further.
 */
#include "settings_links.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"
#include "core/service_links.h"

namespace corvane::ui {

SettingsLinks SettingsLinks::fromBuildSettings()
{
    SettingsLinks links;
    try {
        links.wiki = core::CorvaneFrontendUrl::wikiUri();
        links.webPanel = core::CorvaneFrontendUrl::baseUri();
        links.account = core::CorvaneFrontendUrl::settingsUri();
    } catch (const core::StateError& error) {
        core::QbLogger::info(QStringLiteral("[Settings] Web links unavailable: ") + error.message());
        // Drops links set before the throw, so no partial set gets out.
        links = SettingsLinks();
    }
    return links;
}

} // namespace corvane::ui
