#pragma once

#include "remote_development_section_callbacks.h"

#include "workspace/models/developer_workspace_snapshot.h"

#include <memory>

class QWidget;

namespace corvane::ui {

struct MainWindowRoles;
struct RemoteDevelopmentServices;

// The remote-development section in the main window: the slot's view and
// the window's actions that the section calls.
class MainWindowRemoteDevelopment final {
public:
    MainWindowRemoteDevelopment() = delete;

    // A new view of the section over the window's one section state, which
    // is made at the first build on the given services and lives as long
    // as the window.
    static QWidget* buildSection(const MainWindowRoles& window, const workspace::DeveloperWorkspaceSnapshot& snapshot,
        std::shared_ptr<RemoteDevelopmentServices> services);

    // The window's actions: the quiet reload of the tool statuses, the clone
    // flow, creating a project, the two missing-tools dialogs, opening a URL
    // and the overview page.
    static RemoteDevelopmentSectionCallbacks callbacks(const MainWindowRoles& window);
};

} // namespace corvane::ui
