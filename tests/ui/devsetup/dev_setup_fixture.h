#pragma once

#include "main_window_fixture.h"
#include "workspace/install/install_fixture.h"

#include "workspace/models/developer_tool_status.h"
#include "workspace/progress/tool_install_session.h"
#include "workspace/queue/tool_install_task.h"

#include <QStringList>

#include <map>

namespace corvane::ui {
class DevSetupTab;
class MainScaffoldState;
class SetupToolCard;
} // namespace corvane::ui

namespace corvane::testing {

// Sessions a test ends by hand: the job of a tool runs until the test
// calls succeed() or fail() on its reporter.
struct HeldSessions {
    std::map<QString, workspace::ToolInstallReporter> reporters;

    workspace::ToolInstallTask::Runner runner(const QString& id);
};

// The main window on the development-setup section, over the real queue and
// the real workspace service (the window's workspace service) on a
// FakeToolKit: a fake Homebrew shell and Terminal, fake tools for the jobs,
// Linux as the platform. Snapshots and tool refreshes come from the
// window's fake services; notices last a twentieth of their time.
class DevSetupFixture final {
public:
    DevSetupFixture();
    ~DevSetupFixture();
    Q_DISABLE_COPY_MOVE(DevSetupFixture)

    // A tool status: installed or not, install enabled, in a category.
    static workspace::DeveloperToolStatus tool(const QString& executable, const QString& name,
        workspace::DeveloperToolCategory category, bool installed, bool installEnabled = true);
    static workspace::DeveloperToolStatus withFields(const workspace::DeveloperToolStatus& tool,
        const std::function<void(workspace::DeveloperToolStatus::Fields&)>& change);

    // Signs in and shows the development-setup section with these tools;
    // null when it did not show.
    ui::DevSetupTab* openDevSetup(const QList<workspace::DeveloperToolStatus>& tools);
    // The section as the pane shows it now (it is rebuilt on every change).
    ui::DevSetupTab* tab() const;
    ui::SetupToolCard* card(const QString& executable) const;
    ui::MainScaffoldState& state() const;
    // The text of the visible notice (a notification's message); empty
    // without one.
    static QString noticeText();

    InstallFixture install;
    // The workspace service, kept until the window has gone.
    std::unique_ptr<workspace::DeveloperWorkspaceService> ownService;
    // The window's workspace service is the fixture's own (above).
    MainWindowFixture window { MainWindowFixture::WorkspaceService::fromTest };
    workspace::DeveloperWorkspaceService* service = nullptr;
};

} // namespace corvane::testing
