/*
 * Passes valid URLs to the system's opener; an invalid one gives false without asking it.
 */
#include "desktop_url_launcher.h"

#include <QDesktopServices>

namespace corvane::platform {

bool DesktopUrlLauncher::launch(const QUrl& url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace corvane::platform

#include "moc_desktop_url_launcher.cpp"
