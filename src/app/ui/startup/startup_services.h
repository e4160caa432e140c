#pragma once

#include "workspace/models/developer_tool_status.h"

#include <QList>

#include <memory>

namespace corvane::core {
class WorkspaceContextSource;
}
namespace corvane::remote {
class WorkspaceAgentStart;
}
namespace corvane::session {
class SessionRestore;
}
namespace corvane::update {
class UpdateCheck;
class UpdateInstaller;
} // namespace corvane::update
namespace corvane::workspace {
class EditorTrust;
class FirstRunToolCheck;
class WorkspaceFolderDefaults;
class WorkspaceSnapshotSource;
} // namespace corvane::workspace

namespace corvane::ui {

struct AppServices;

// What the start-up sequence calls, each service in the role it plays
// there: app() takes the app's services, tests give fakes. Each call fails
// as the service behind it fails. They outlive the sequence; the editors'
// trust settings are its own.
struct StartupServices {
    using ToolList = QList<workspace::DeveloperToolStatus>;

    // The update check (a result only when a newer version exists, none on
    // any error), and the installer with an earlier run's failure.
    update::UpdateCheck& updates;
    update::UpdateInstaller& installer;
    // The runtime context and the session.
    core::WorkspaceContextSource& context;
    session::SessionRestore& session;
    // The first-run tool check and what follows it.
    workspace::WorkspaceSnapshotSource& snapshots;
    workspace::FirstRunToolCheck& tools;
    std::shared_ptr<const workspace::EditorTrust> editorTrust;
    // Workspace mode: the folder defaults and the workspace agent.
    workspace::WorkspaceFolderDefaults& folders;
    remote::WorkspaceAgentStart& agent;

    static StartupServices app(const AppServices& services);
};

} // namespace corvane::ui
