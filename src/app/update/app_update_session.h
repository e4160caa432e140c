#pragma once

#include "app_update_progress.h"

#include "workspace/progress/progress_stream.h"

#include <functional>

namespace corvane::update {

// The handle of one running app update: its events (downloading, verifying,
// installing, or a last failed event; events sent before the consumer reads
// wait in the stream) and its cancel action, which stops a running download
// at once and does nothing from verifying on.
struct AppUpdateSession {
    workspace::ProgressStream<AppUpdateProgress> progress;
    std::function<void()> cancel;
};

} // namespace corvane::update
