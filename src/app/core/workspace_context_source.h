#pragma once

#include "workspace_context.h"

#include <QString>

namespace corvane::core {

// Where this process runs (local or workspace mode, and what the workspace
// provisioning left), for the start-up sequence and the session's base URL.
// WorkspaceContextService is the app's.
class WorkspaceContextSource {
public:
    virtual ~WorkspaceContextSource() = default;

    // Computed at the first call; every later call returns the same context.
    virtual const WorkspaceContext& load() = 0;
    // The API base URL for this run, computed at the first call from the
    // compiled URL given then; later calls return that first result.
    virtual QString apiBackendUrl(const QString& compiledUrl) = 0;
};

} // namespace corvane::core
