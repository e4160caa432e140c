#pragma once

#include "snapshot_reload_options.h"

#include "workspace/models/git_identity.h"

#include <QCoroTask>

namespace corvane::session {
class AuthSessionService;
}
namespace corvane::workspace {
class ToolInstallQueueService;
}

namespace corvane::ui {

class SectionSelection;
class WorkspaceSnapshotNotifier;

// What the main window holds, for the views and the window's own parts: the
// session, the install queue, the section choice and the snapshot notifier
// (all as long-lived as the window), the session's Git identity and the
// snapshot reload. An operation started from here re-checks after every
// wait that the window still exists and ends quietly when it does not.
class MainWindowContext {
public:
    virtual ~MainWindowContext() = default;

    virtual session::AuthSessionService& session() = 0;
    virtual workspace::ToolInstallQueueService& installQueue() = 0;
    virtual SectionSelection& sections() = 0;
    virtual WorkspaceSnapshotNotifier& workspace() = 0;
    // The signed-in user's name and e-mail, trimmed (empty without a user).
    virtual workspace::GitIdentity sessionGitIdentity() const = 0;
    virtual QCoro::Task<> restartWorkspaceSnapshot(SnapshotReloadOptions options) = 0;
};

} // namespace corvane::ui
