#pragma once

#include "url_launcher.h"

namespace corvane::platform {

// The system's opener, through Qt. It needs Qt Gui, so it lives in the
// platform library with the widgets, not beside the plugin interfaces.
class DesktopUrlLauncher final : public UrlLauncher {
    Q_OBJECT
public:
    using UrlLauncher::UrlLauncher;

    bool launch(const QUrl& url) override;
};

} // namespace corvane::platform
