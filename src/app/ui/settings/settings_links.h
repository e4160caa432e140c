#pragma once

#include <QUrl>

#include <optional>

namespace corvane::ui {

// The web frontend's pages the settings open: the wiki, the start page (the
// web panel) and the account settings. None of them when the build has no
// web frontend configured: the settings still show, and opening a link
// shows its "could not be opened" notice.
struct SettingsLinks {
    std::optional<QUrl> wiki;
    std::optional<QUrl> webPanel;
    std::optional<QUrl> account;

    static SettingsLinks fromBuildSettings();
};

} // namespace corvane::ui
