/*
 * Instantiates the stream template for two event types, so that other sources can link against it.
 */
#include "progress_stream_impl.h"

#include "tool_check_progress.h"
#include "tool_install_progress.h"

namespace corvane::workspace {

template class ProgressStream<ToolInstallProgress>;
template class ProgressStream<ToolCheckProgress>;

} // namespace corvane::workspace
