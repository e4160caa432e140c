/*
 * Derives the completed fraction from an event's byte counts.
 */
#include "app_update_progress.h"

#include <algorithm>

namespace corvane::update {

std::optional<double> AppUpdateProgress::progress() const
{
    if (totalBytes < 1)
        return std::nullopt;
    // More bytes than expected still give 1: 120 of 100 clamps to 100.
    return static_cast<double>(std::clamp<qint64>(receivedBytes, 0, totalBytes)) / static_cast<double>(totalBytes);
}

} // namespace corvane::update
