#pragma once

#include <QString>

#include <optional>

namespace corvane::update {

enum class AppUpdateState { downloading, verifying, installing, failed };

// One event of an app update.
struct AppUpdateProgress {
    AppUpdateState state = AppUpdateState::downloading;
    // Bytes written so far and the expected size; 0 outside the download.
    qint64 receivedBytes = 0;
    qint64 totalBytes = 0;
    // Only in a failure event: "cancelled" after a cancel, else the error's
    // text.
    std::optional<QString> message;

    // The fraction done, from 0 to 1; none while the size is unknown.
    std::optional<double> progress() const;

    bool operator==(const AppUpdateProgress&) const = default;
};

} // namespace corvane::update
