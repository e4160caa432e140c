#pragma once

#include "fake_tool_kit.h"
#include "main_window_fixture.h"
#include "support/refusing_port.h"

#include "core/secure_store/memory_credential_store.h"
#include "platform/plugins/memory_preference_store.h"
#include "ui/dialogs/missing_dev_tools_dialog_result.h"
#include "workspace/models/developer_tool_status.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvane::l10n {
class AppLocalizations;
}
namespace corvane::workspace {
class DeveloperWorkspaceService;
}
namespace corvane::ui {
class MainScaffoldState;
class ProjectsTab;
} // namespace corvane::ui

namespace corvane::testing {

// The main window for the projects tests. With the real workspace, it runs
// on a DeveloperWorkspaceService over a FakeToolKit (its own HOME, PATH and
// workspace folder below the kit, a fake git that makes the folders it
// clones, fake editors and a recording "open"), through the registry's
// window services, against the fake backend; else on the fake window
// services. The missing-tools dialog is a stand-in that records each
// request and gives the set answer.
class ProjectsWorld final {
public:
    enum class Workspace { fake, real };

    explicit ProjectsWorld(Workspace workspace = Workspace::fake);
    ~ProjectsWorld();
    Q_DISABLE_COPY_MOVE(ProjectsWorld)

    // The tool statuses the real workspace starts with (its tool cache).
    void useTools(const QList<workspace::DeveloperToolStatus>& tools);
    static workspace::DeveloperToolStatus tool(const QString& executable, bool installed = true);
    // The Git server's public settings on the fake backend.
    void serveGitServer();
    // A project folder of organization "alpha" with repository folders
    // (each with a .git folder); returns its path.
    QString makeProjectOnDisk(const QString& projectSlug, const QStringList& repositories = { "app" });
    QString workspaceRoot() const;

    // Reads the stored settings (default launcher, workspace root); done by
    // openProjects when the test did not.
    void initializeWorkspace();
    // Signs in and opens the window on the projects section; the tab once
    // it shows.
    ui::ProjectsTab* openProjects();
    ui::ProjectsTab* tab() const;
    ui::MainScaffoldState& state() const;
    // Presses the automation id's button in the window, or in the open
    // dialog on top; false when there is none.
    bool press(const QString& automationId);
    // Writes the window in the light and the dark theme to
    // screenshots/<name>-light.png and -dark.png.
    void shoot(const QString& name);
    // The message table of the window.
    const l10n::AppLocalizations& texts() const;
    // The text of the visible notice; empty without one.
    QString noticeText() const;

    // Kept before the fixture: the real workspace service uses them, and the
    // fixture's window uses it until the fixture goes.
    FakeToolKit kit;
    platform::MemoryPreferenceStore preferences;
    std::shared_ptr<core::MemoryCredentialStore> credentials = std::make_shared<core::MemoryCredentialStore>();
    std::unique_ptr<workspace::DeveloperWorkspaceService> realWorkspace;
    MainWindowFixture f;
    workspace::DeveloperWorkspaceService* workspace = nullptr;

    QList<ui::MissingDevToolsRequest> missingToolsRequests;
    std::optional<ui::MissingDevToolsDialogResult> missingToolsAnswer = ui::MissingDevToolsDialogResult::proceedAnyway;

private:
    // The Git server's API: nothing answers there, and no lookup of a
    // host name leaves the machine.
    RefusingPort m_gitApi;
    bool m_initialized = false;
};

} // namespace corvane::testing
