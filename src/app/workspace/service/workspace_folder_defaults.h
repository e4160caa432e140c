#pragma once

#include <QCoroTask>

namespace corvane::workspace {

// The start-up sequence's preparation of the workspace folder in workspace
// mode. DeveloperWorkspaceService is the app's.
class WorkspaceFolderDefaults {
public:
    virtual ~WorkspaceFolderDefaults() = default;

    // Records whether the app runs in a workspace; there, without a stored
    // root, stores the workspace-mode root and creates its folder.
    virtual QCoro::Task<> ensureWorkspaceDefaults() = 0;
};

} // namespace corvane::workspace
