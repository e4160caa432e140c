/*
 * Compiles the stream template for update events from its implementation header.
 */
#include "app_update_session.h"

#include "workspace/progress/progress_stream_impl.h"

template class corvane::workspace::ProgressStream<corvane::update::AppUpdateProgress>;
