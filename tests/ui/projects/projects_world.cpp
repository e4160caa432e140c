/*
 * Sets up a main window for the projects tests and works it the way a user does. The constructor
 * prepares process-wide test settings and, for the real kind, fills the tool kit and preferences
 * before it builds the service that reads them and hands it to the fixture. openProjects then
 * loads the stored settings, signs in and waits for the tab, after which press, tab and noticeText
 * look at the live window. The workspace pointer is the switch the methods share: null means the
 * fake window services. Whatever the first load should find, such as tools, preferences and
 * project folders, has to be in place before openProjects.
 */
#include "projects_world.h"

#include "support/condition_wait.h"

#include "support/await_task.h"

#include "core/app_version_info.h"
#include "core/build_settings.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/localized.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/notice.h"
#include "ui/kit/notice_area.h"
#include "ui/kit/route_stack.h"
#include "ui/main_window/main_scaffold.h"
#include "ui/main_window/main_scaffold_state.h"
#include "ui/main_window/main_shell.h"
#include "ui/main_window/shell_content_pane.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"
#include "ui/projects/projects_tab.h"
#include "workspace/launch/default_project_tool.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/service/session_workspace_backend.h"
#include "workspace/service/workspace_root.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

namespace corvane::testing {

namespace {

// The fake git: a clone makes the target folder with a .git folder; every
// other call succeeds quietly.
const QString fakeGit = QStringLiteral(R"GIT(
for argument in "$@"; do last="$argument"; done
case " $* " in
  *" clone "*) /bin/mkdir -p -- "$last/.git" ;;
esac
exit 0
)GIT");

} // namespace

ProjectsWorld::ProjectsWorld(Workspace kind)
    : f(kind == Workspace::real ? MainWindowFixture::WorkspaceService::fromTest
                                : MainWindowFixture::WorkspaceService::onFakeTools)
{
    core::AppVersionInfo::initialize(QStringLiteral("1.2.3"), QStringLiteral("0"));
    core::BuildSettings settings = core::BuildSettings::current();
    settings.set(core::BuildSettings::frontendUrl, QStringLiteral("https://app.example.test"));
    core::BuildSettings::overrideForTesting(settings);
    // Notice times shrink to a twentieth. The scale is static and outlives this object, so the
    // destructor sets it back to 1.0.
    ui::NoticeArea::setTimeScale(0.05);

    // The answer is read when the dialog is asked for, so a test can still set missingToolsAnswer
    // after construction. Capturing this is valid because the world can be neither copied nor
    // moved.
    f.views.missingDevToolsDialog
        = [this](QWidget*,
              ui::MissingDevToolsRequest request) -> QCoro::Task<std::optional<ui::MissingDevToolsDialogResult>> {
        missingToolsRequests.append(request);
        co_return missingToolsAnswer;
    };
    if (kind == Workspace::fake)
        return;

    kit.linkRealTools({ QStringLiteral("mkdir"), QStringLiteral("which") });
    // For "git clone url /x/app" the loop leaves last at /x/app, and the script makes /x/app/.git.
    // The spaces around $* let "clone" match as a whole word even as the first argument.
    kit.addTool(QStringLiteral("git")).runs(fakeGit);
    kit.addTool(QStringLiteral("open"));
    preferences.setValue(workspace::WorkspaceRoot::preferenceKey, kit.home() + QStringLiteral("/Developer/corvane"));

    workspace::DeveloperWorkspaceService::Setup setup;
    setup.preferences = &preferences;
    // The macOS programs ("open", osascript); the Linux desktop has its own
    // tests.
    setup.processContext = kit.processContext().withPlatform(workspace::ProcessContext::Platform::macOs);
    setup.backend = std::make_unique<workspace::SessionWorkspaceBackend>(f.session());
    setup.credentials = credentials;
    realWorkspace = std::make_unique<workspace::DeveloperWorkspaceService>(std::move(setup));
    // Has to be set before useTools below, which would otherwise write to the fake services.
    workspace = realWorkspace.get();
    f.useWorkspace(*workspace);
    f.realWorkspaceRoles = true;
    // The starting list has no "code", so that launcher has no status until a test adds one.
    useTools({ tool(QStringLiteral("git")), tool(QStringLiteral("cursor")) });
}

void ProjectsWorld::initializeWorkspace()
{
    if (workspace && !m_initialized) {
        // Set before the wait, so a second call, even one made while the task runs, does not load
        // again.
        m_initialized = true;
        awaitTask(workspace->initialize());
    }
}

ProjectsWorld::~ProjectsWorld()
{
    // A reload still running uses the workspace service, which goes with the
    // fixture.
    if (f.home()) {
        const ui::WorkspaceSnapshotNotifier& notifier = f.home()->state().workspace();
        // A timeout only warns, since a destructor has no test result to return. The window may
        // never have been opened, hence the check for home.
        if (!corvane::testing::waitFor(
                [&notifier] { return !notifier.isRefreshing() && !notifier.isInitialLoading(); }))
            qWarning("A workspace reload is still running");
    }
    ui::NoticeArea::setTimeScale(1.0);
}

workspace::DeveloperToolStatus ProjectsWorld::tool(const QString& executable, bool installed)
{
    return FakeWindowServices::tool(executable, installed);
}

void ProjectsWorld::useTools(const QList<workspace::DeveloperToolStatus>& tools)
{
    if (workspace)
        awaitTask(workspace->persistToolStatuses(tools));
    else
        f.services->freshTools = tools;
}

void ProjectsWorld::serveGitServer()
{
    const QJsonObject config { { "webOrigin", "https://git.example.test" },
        { "apiBaseUrl", QStringLiteral("http://127.0.0.1:%1/api/v4").arg(m_gitApi.port()) } };
    f.backend().peer().reply(
        "GET", QStringLiteral("/auth/gitlab/config"), net::HttpResponse::json(200, QJsonDocument(config)));
}

QString ProjectsWorld::workspaceRoot() const
{
    return workspace ? preferences.value(workspace::WorkspaceRoot::preferenceKey).value_or(QString())
                     : QStringLiteral("/work");
}

QString ProjectsWorld::makeProjectOnDisk(const QString& projectSlug, const QStringList& repositories)
{
    const QString path = workspaceRoot() + QStringLiteral("/alpha/") + projectSlug;
    // For "alpha-one" with "app" this makes alpha/alpha-one/app/.git below the root. The mkpath
    // after the loop matters for an empty repository list, which would otherwise leave no project
    // folder.
    for (const QString& repository : repositories)
        QDir().mkpath(path + QLatin1Char('/') + repository + QStringLiteral("/.git"));
    QDir().mkpath(path);
    return path;
}

ui::ProjectsTab* ProjectsWorld::openProjects()
{
    initializeWorkspace();
    if (!f.openSignedInShell())
        return nullptr;
    // The tab can exist before it has anything to show, so both are awaited. Null means that
    // sign-in failed or the wait ran out.
    if (!corvane::testing::waitFor([this] { return tab() && tab()->shown() != ui::ProjectsTab::Shown::nothing; }))
        return nullptr;
    return tab();
}

ui::ProjectsTab* ProjectsWorld::tab() const
{
    ui::MainScaffold* home = f.home();
    if (!home || !home->shell())
        return nullptr;
    QWidget* content = home->shell()->contentPane()->sectionContent();
    // The cast gives null while another section is open.
    return qobject_cast<ui::ProjectsTab*>(content);
}

ui::MainScaffoldState& ProjectsWorld::state() const
{
    // Unlike tab, this needs an open main window, as does texts.
    return f.home()->state();
}

bool ProjectsWorld::press(const QString& automationId)
{
    // With a dialog open only the last one is searched, so a button in the window behind it counts
    // as absent.
    QWidget* root = f.openDialogs().isEmpty() ? static_cast<QWidget*>(&f.window()) : f.openDialogs().last();
    auto* button = qobject_cast<QAbstractButton*>(ui::findByAutomationId(root, automationId));
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

void ProjectsWorld::shoot(const QString& name)
{
    f.saveScreenshot(name + QStringLiteral("-light"));
    f.setDark(true);
    f.saveScreenshot(name + QStringLiteral("-dark"));
    f.setDark(false);
}

const l10n::AppLocalizations& ProjectsWorld::texts() const
{
    return *ui::findLocalizations(f.home());
}

QString ProjectsWorld::noticeText() const
{
    ui::NoticeArea* area = ui::NoticeArea::root();
    ui::Notice* notice = area ? area->currentNotice() : nullptr;
    if (!notice || !notice->frame())
        return {};
    const QLabel* label = notice->frame()->findChild<QLabel*>(QStringLiteral("corvane-notice-text"));
    return label ? label->text() : QString();
}

} // namespace corvane::testing
