#pragma once

#include "update/app_version_check_result.h"

#include <QString>

#include <functional>
#include <optional>

namespace corvane::ui {

// How the start-up screen leaves once the sequence is done.
struct StartupDeparture {
    // The sequence failed: on to the sign-in screen whatever the session
    // holds, and neither dialog nor notice.
    bool failed = false;
    // Asked at the moment the screen leaves: on to the main window when it
    // answers true, else to the sign-in screen.
    std::function<bool()> isSignedIn;
    // Local mode: a newer version exists; its dialog opens over the next
    // screen a frame later.
    std::optional<update::AppVersionCheckResult> versionCheckResult;
    // An update of an earlier run failed: a notice with the path of its
    // installer's log goes beneath the dialog.
    bool previousUpdateFailed = false;
    QString previousUpdateLogPath;
};

// The start-up screen as the sequence sees it: three calls. The sequence
// asks isShown() before it touches the screen; the view answers false once
// the screen is gone, and then ignores the other two calls.
class StartupView {
public:
    virtual ~StartupView() = default;

    // The status line under the brand lockup; each text replaces the last.
    virtual void showStatus(const QString& text) = 0;
    // The screen is still on the route stack.
    virtual bool isShown() const = 0;
    // After the next frame, and only while the screen is still shown,
    // replaces it with the next screen.
    virtual void leave(StartupDeparture departure) = 0;
};

} // namespace corvane::ui
