#pragma once

#include "remote_app_update_asset.h"

#include <QString>

#include <optional>

namespace corvane::update {

// The outcome of a version check, as the screens show it.
struct AppVersionCheckResult {
    QString currentVersionLabel;
    QString latestVersionLabel;
    bool updateAvailable = false;
    // The download for this machine; none when the manifest has none (the
    // screens then offer only the download page).
    std::optional<RemoteAppUpdateAsset> asset;
};

} // namespace corvane::update
