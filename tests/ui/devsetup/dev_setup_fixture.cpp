/*
 * Puts a main window on top of a workspace service built from fakes, opens its development-setup
 * section and finds the widgets a test wants to look at. The constructor gives the service to the
 * window first; openDevSetup() then signs in and waits for the section, and card() goes through
 * tab() on each call, so a rebuilt section is found again. HeldSessions stands apart: its runners
 * open install sessions that a test ends through the stored reporters.
 */
#include "dev_setup_fixture.h"

#include "support/condition_wait.h"

#include "support/await_task.h"
#include "workspace/service/workspace_service_harness.h"

#include "core/secure_store/memory_credential_store.h"
#include "ui/devsetup/dev_setup_tab.h"
#include "ui/devsetup/setup_tool_card.h"
#include "ui/devsetup/tool_category_section.h"
#include "ui/kit/notice.h"
#include "ui/kit/notice_area.h"
#include "ui/kit/panel_surface.h"
#include "ui/main_window/main_scaffold.h"
#include "ui/main_window/main_scaffold_state.h"
#include "ui/main_window/main_shell.h"
#include "ui/main_window/shell_content_pane.h"
#include "ui/widgets/corvane_bottom_notification.h"

#include <QFrame>
#include <QLabel>

namespace corvane::testing {

workspace::ToolInstallTask::Runner HeldSessions::runner(const QString& id)
{
    // The lambda keeps `this`, so the HeldSessions object must outlive any queue that can still
    // call the runner.
    return [this, id] {
        auto [session, reporter] = workspace::ToolInstallSession::create(QStringLiteral("Abgebrochen."));
        // The entry appears when the runner is called, not when runner() returns. A second run for
        // the same id replaces the earlier reporter.
        reporters.insert_or_assign(id, reporter);
        return session;
    };
}

DevSetupFixture::DevSetupFixture()
{
    // The scale is static and so holds for the whole process, which is why the destructor sets it
    // back to 1.0.
    ui::NoticeArea::setTimeScale(0.05);
    install.platform = workspace::ProcessContext::Platform::otherUnix;
    workspace::DeveloperWorkspaceService::Setup setup;
    // Only a pointer is handed over; `install` is the first member and so is destroyed last, after
    // the service and the window.
    setup.preferences = &install.preferences;
    setup.processContext = install.kit.processContext().withPlatform(install.platform);
    setup.backend = std::make_unique<FakeWorkspaceBackend>();
    setup.credentials = std::make_shared<core::MemoryCredentialStore>();
    setup.installs = install.setup;
    ownService = std::make_unique<workspace::DeveloperWorkspaceService>(std::move(setup));
    service = ownService.get();
    window.useWorkspace(*service);
}

DevSetupFixture::~DevSetupFixture()
{
    ui::NoticeArea::setTimeScale(1.0);
}

workspace::DeveloperToolStatus DevSetupFixture::tool(const QString& executable, const QString& name,
    workspace::DeveloperToolCategory category, bool installed, bool installEnabled)
{
    workspace::DeveloperToolStatus::Fields fields;
    fields.name = name;
    fields.executable = executable;
    fields.category = category;
    fields.installed = installed;
    fields.installEnabled = installEnabled;
    fields.installLabel = QStringLiteral("Installieren");
    fields.versionLabel = installed ? QStringLiteral("1.0.0") : QStringLiteral("Nicht installiert");
    return workspace::DeveloperToolStatus(fields);
}

workspace::DeveloperToolStatus DevSetupFixture::withFields(const workspace::DeveloperToolStatus& tool,
    const std::function<void(workspace::DeveloperToolStatus::Fields&)>& change)
{
    // The change works on a copy of the fields, so the status passed in stays as it was.
    workspace::DeveloperToolStatus::Fields fields = tool.fields();
    change(fields);
    return workspace::DeveloperToolStatus(fields);
}

ui::DevSetupTab* DevSetupFixture::openDevSetup(const QList<workspace::DeveloperToolStatus>& tools)
{
    window.services->freshTools = tools;
    if (!window.openSignedInShell())
        return nullptr;
    awaitTask(state().selectDesktopSection(ui::DesktopSection::devSetup));
    // Selecting the section is not enough: the wait ends when the tab exists and has at least one
    // category section.
    if (!corvane::testing::waitFor([this] { return tab() && !tab()->sections().isEmpty(); }))
        return nullptr;
    return tab();
}

ui::DevSetupTab* DevSetupFixture::tab() const
{
    ui::MainScaffold* home = window.home();
    ui::MainShell* shell = home ? home->shell() : nullptr;
    if (!shell)
        return nullptr;
    auto* panel = qobject_cast<ui::PanelSurface*>(shell->contentPane()->sectionContent());
    return panel ? qobject_cast<ui::DevSetupTab*>(panel->content()) : nullptr;
}

ui::SetupToolCard* DevSetupFixture::card(const QString& executable) const
{
    ui::DevSetupTab* shown = tab();
    if (!shown)
        return nullptr;
    // The first card with this executable wins. Ask again after a change instead of keeping the
    // pointer.
    for (ui::ToolCategorySection* section : shown->sections()) {
        for (ui::SetupToolCard* each : section->cards()) {
            if (each->tool().executable() == executable)
                return each;
        }
    }
    return nullptr;
}

ui::MainScaffoldState& DevSetupFixture::state() const
{
    // Needs the signed-in shell: home() is dereferenced without a check, unlike in tab().
    return window.home()->state();
}

QString DevSetupFixture::noticeText()
{
    ui::NoticeArea* area = ui::NoticeArea::root();
    ui::Notice* notice = area ? area->currentNotice() : nullptr;
    QFrame* frame = notice ? notice->frame() : nullptr;
    if (!frame)
        return {};
    // Tried first, because the fallback below takes whichever QLabel the search finds first in the
    // frame.
    if (auto* notification = frame->findChild<ui::CorvaneBottomNotification*>())
        return notification->message();
    if (auto* label = frame->findChild<QLabel*>())
        return label->text();
    return {};
}

} // namespace corvane::testing
