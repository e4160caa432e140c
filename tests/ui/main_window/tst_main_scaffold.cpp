// The main window's state and gates: what it shows for the session and the
// tool check, its sections, organization switches, open-project links, web
// pages, logout and the tray's navigation.

#include "main_window_fixture.h"

#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/async.h"
#include "core/service_links.h"
#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "session/corvane_deep_link_service.h"
#include "session/tray_icon_service.h"
#include "ui/dialogs/browser_page_confirm_dialog.h"
#include "ui/kit/notice.h"
#include "ui/kit/notice_area.h"
#include "ui/kit/route_stack.h"
#include "ui/main_window/main_scaffold.h"
#include "ui/main_window/main_scaffold_gate.h"
#include "ui/main_window/main_scaffold_state.h"
#include "ui/main_window/web_page_opener.h"
#include "ui/main_window_roles/app_routes.h"
#include "ui/main_window_roles/main_window_appearance.h"
#include "ui/main_window_roles/main_window_web_pages.h"
#include "ui/main_window_roles/section_selection.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"
#include "ui/theme/app_colors.h"
#include "ui/widgets/local_client_launch_body.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

using namespace corvane;
using corvane::testing::awaitTask;
using corvane::testing::MainWindowFixture;
using ui::DesktopSection;
using ui::MainScaffold;

// The desktop host's two window functions, counted.
namespace {
// init() sets the two counters to zero before each test, so tests compare them with absolute
// numbers such as 1 or 2. The address of g_window serves as the window handle.
int g_windowWanted = 0;
int g_shownWindows = 0;
int g_window = 0;
} // namespace

// C linkage and the export keep the symbol under exactly this name. The handle is non-null and the
// same on each call.
extern "C" Q_DECL_EXPORT void* native_window_manager_get_current()
{
    ++g_windowWanted;
    return &g_window;
}

// Counts the request and ignores the handle, so a test can tell how often the window was brought
// forward without a real window manager.
extern "C" Q_DECL_EXPORT void native_window_show(void*)
{
    ++g_shownWindows;
}

namespace {

// Returns an empty string when there is no notice area, no current notice, no frame yet or no
// label in it, so QTRY_COMPARE can poll it until the notice is up.
QString currentNoticeText()
{
    ui::NoticeArea* area = ui::NoticeArea::root();
    ui::Notice* notice = area ? area->currentNotice() : nullptr;
    if (!notice || !notice->frame())
        return {};
    const QLabel* label = notice->frame()->findChild<QLabel*>(QStringLiteral("corvane-notice-text"));
    return label ? label->text() : QString();
}

} // namespace

// Most tests open the signed-in shell, act through MainScaffoldState and then compare the session,
// the snapshot and the calls recorded by the fake services. To stop an operation halfway, they
// hold an answer with a gate, start the work detached, wait until the gate reports one waiting
// request, do something else and then open the gate.
class TestMainScaffold : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MainWindowFixture> f;

    // Looks the page up anew on each call, because a logout and a new sign-in put another scaffold
    // in its place. The home page has to be the current one.
    ui::MainScaffoldState& state() const { return f->home()->state(); }
    DesktopSection section() const { return state().sections().section(); }
    std::optional<QString> filter() const { return state().sections().projectFilter(); }
    const l10n::AppLocalizations& texts() const { return l10n::AppLocalizations::of(f->home()); }

    // On return the first snapshot is loaded and the list of recorded calls is empty.
    void openSignedIn() { QVERIFY(f->openSignedInShell()); }

    // Starts a switch to the organization that nobody awaits; done is set
    // once it has ended.
    void startSwitch(const QString& organizationId, bool* done)
    {
        // The lambda captures nothing and takes what it needs as parameters. A coroutine copies
        // its parameters into its own frame, whereas captures would live in the lambda object,
        // which is gone after this statement while the task may still be suspended.
        core::spawnDetached([](ui::MainScaffoldState* window, QString organization, bool* ended) -> QCoro::Task<> {
            co_await window->selectOrganization(std::move(organization));
            *ended = true;
        }(&state(), organizationId, done));
    }

    // Opens the help page as a task nobody awaits; ended is set once it has
    // ended.
    void startOpenHelp(bool* ended)
    {
        // Parameters in place of captures here too, for the same reason as in startSwitch(). The
        // flag is also set when the user cancels the dialog, since openHelp() then simply returns.
        core::spawnDetached([](ui::MainWindowWebPages* pages, bool* done) -> QCoro::Task<> {
            co_await pages->openHelp();
            *done = true;
        }(&state().webPages(), ended));
    }

    // Returns once the calls queued on the context so far have run; false
    // when they did not.
    static bool letQueuedCallsRun(QObject* context)
    {
        // The timer shares ownership of the flag, so it can still fire without harm after the wait
        // has timed out. If the context is destroyed first, the timer never fires and the result
        // is false.
        const auto ran = std::make_shared<bool>(false);
        QTimer::singleShot(0, context, [ran] { *ran = true; });
        return testing::waitFor([&ran] { return *ran; });
    }

    // Two organization switches under way at once: Beta's projects held by
    // one gate, Gamma's (a third organization) by the other; the first
    // switch notes its end, the second its failure.
    struct OverlappingSwitches {
        // The backend and the two tasks keep pointers into this struct, so a test has to hold it
        // until both switches have ended.
        testing::AnswerGate beta;
        testing::AnswerGate gamma;
        bool firstDone = false;
        bool secondFailed = false;
    };
    void startOverlappingSwitches(OverlappingSwitches& switches)
    {
        // Gamma is added to the list of organizations but gets no projects, so its request fails
        // once its gate opens. Beta has its default project.
        QJsonArray organizations = testing::FakeBackend::defaultOrganizations();
        organizations.append(
            QJsonObject { { "id", "org-c" }, { "name", "Gamma" }, { "slug", "gamma" }, { "role", "developer" } });
        f->backend().setOrganizations(organizations);
        openSignedIn();
        // The gates are set after the sign-in, so they hold nothing but requests for Beta and
        // Gamma. Alpha has no gate: going back to it is answered straight away.
        f->backend().setGate(QStringLiteral("/my/organizations/org-b/projects"), &switches.beta);
        f->backend().setGate(QStringLiteral("/my/organizations/org-c/projects"), &switches.gamma);
        startSwitch(QStringLiteral("org-b"), &switches.firstDone);
        // Beta's request has reached the backend before the second switch starts, which fixes the
        // order of the two.
        QTRY_COMPARE(switches.beta.waiting(), 1);
        core::spawnDetached([](ui::MainScaffoldState* window, bool* failed) -> QCoro::Task<> {
            // selectOrganization() reports a failure by throwing. Catching it here turns the
            // failure into a flag the test can wait for and keeps the exception inside the
            // detached task.
            try {
                co_await window->selectOrganization(QStringLiteral("org-c"));
            } catch (...) {
                *failed = true;
            }
        }(&state(), &switches.secondFailed));
        QTRY_COMPARE(switches.gamma.waiting(), 1);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        // Reset after the fixture is built, so anything its constructor might trigger is not
        // counted.
        g_windowWanted = g_shownWindows = 0;
    }
    // Runs after a failed test as well, so the next one does not meet this one's window or
    // platform plugins.
    void cleanup() { f.reset(); }

    void untilRestoredItShowsTheLoadBodyThenLeavesWhenNobodySignedIn()
    {
        MainScaffold* home = f->openHome();
        // Before the restore nobody can tell whether the user is signed in, so the window shows
        // neither the shell nor the sign-in page.
        QCOMPARE(home->shown(), MainScaffold::Shown::loadingBody);
        QVERIFY(home->loadingBody()->isVisible());
        // A window that left too early would have left after its first frame.
        QVERIFY(letQueuedCallsRun(home));
        QCOMPARE(f->navigator()->currentRouteName(), ui::AppRoutes::home);
        // The credential store is empty, so the restore ends with nobody signed in, and that is
        // what makes the window leave.
        awaitTask(f->session().restoreSession());
        QTRY_COMPARE(f->navigator()->currentRouteName(), ui::AppRoutes::signIn);
    }

    void signedInItShowsTheShellAndLoadsTheSnapshotOnce()
    {
        openSignedIn();
        MainScaffold* home = f->home();
        QCOMPARE(home->shown(), MainScaffold::Shown::shell);
        QCOMPARE(state().workspace().snapshot()->projects().size(), 2);
        // The identity handed to the snapshot load is that of the user the backend reports.
        QCOMPARE(f->services->loadIdentities.last().email(), QStringLiteral("dev@example.test"));
        QCOMPARE(f->services->loadIdentities.last().name(), QStringLiteral("Dev Example"));
        // Session notifications that change neither flag do not rebuild.
        QSignalSpy gate(&state().gate(), &ui::MainScaffoldGate::changed);
        // The spy was attached once the shell was up, so a count of 0 speaks for this refresh
        // alone.
        awaitTask(f->session().refreshOrganizations());
        QCOMPARE(gate.count(), 0);
    }

    void signingOutLeadsToSignInAndTheSectionIsKeptForTheNextWindow()
    {
        openSignedIn();
        // The fixture starts at projects, so finding remoteDevelopment after the second sign-in
        // shows that the section was carried over.
        awaitTask(state().selectDesktopSection(DesktopSection::remoteDevelopment));
        QCOMPARE(section(), DesktopSection::remoteDevelopment);
        // Ends the session directly, without the window's help; the window has to notice the
        // change and leave by itself.
        awaitTask(f->session().logout(false));
        QTRY_COMPARE(f->navigator()->currentRouteName(), ui::AppRoutes::signIn);

        f->signIn();
        QVERIFY(f->openShell());
        QCOMPARE(section(), DesktopSection::remoteDevelopment);
        // The window's own logout also opens the provider's end-session page.
        const int opened = static_cast<int>(f->browser().openedUrls().size());
        // This time the logout goes through the window. The number of opened pages was taken just
        // before, so exactly one more is expected.
        awaitTask(state().logout());
        QTRY_COMPARE(f->navigator()->currentRouteName(), ui::AppRoutes::signIn);
        QCOMPARE(f->browser().openedUrls().size(), opened + 1);
    }

    void theToolCheckShowsAloneUntilItCompletes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("failAutoInstall");
        // The calls expected once the check completes, in order: the cv install, the Git setup
        // with the user's identity, then a snapshot load that does not reuse tools.
        QTest::addColumn<QStringList>("calls");
        // The blanks around the name are trimmed: "  Dev Example " arrives at the Git call as "Dev
        // Example".
        QTest::newRow("name and e-mail") << "  Dev Example "
                                         << "dev@example.test" << false
                                         << QStringList { "cv", "git dev@example.test dev@example.test Dev Example",
                                                "load alpha fresh" };
        // Three blanks trim to an empty name, so the Git step is left out while the cv install and
        // the load stay.
        QTest::newRow("no name: no Git") << "   "
                                         << "dev@example.test" << false << QStringList { "cv", "load alpha fresh" };
        QTest::newRow("the cv install fails: the gate lowers all the same")
            << "Dev Example"
            << "dev@example.test" << true
            << QStringList { "cv", "git dev@example.test dev@example.test Dev Example", "load alpha fresh" };
    }
    void theToolCheckShowsAloneUntilItCompletes()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(bool, failAutoInstall);
        QFETCH(QStringList, calls);
        QJsonObject user = testing::FakeBackend::defaultUser();
        user.insert("name", name);
        user.insert("email", email);
        f->backend().setUser(user);
        // Makes the window start with the tool check. It has to be set before openHome(), like the
        // view below.
        f->services->persisted = false;
        f->services->failAutoInstall = failAutoInstall;
        f->views.toolCheckView = [](const ui::MainWindowRoles&) { return new QLabel(QStringLiteral("checking")); };
        // Signs in and opens the page in separate steps, because openSignedInShell() waits for a
        // shell that does not show while the check is up.
        f->signIn();
        MainScaffold* home = f->openHome();
        QTRY_COMPARE(home->shown(), MainScaffold::Shown::toolCheck);
        QCOMPARE(home->toolCheckView()->objectName(), QStringLiteral("workspace_tool_check"));
        QVERIFY(!state().workspace().snapshot());
        // Drops what was recorded up to here, so the comparison at the end covers just what
        // completing the check causes.
        f->services->calls.clear();

        awaitTask(state().completeToolCheckWithGit({ testing::FakeWindowServices::tool(QStringLiteral("git")) }));
        QCOMPARE(home->shown(), MainScaffold::Shown::shell);
        // The shell is up as soon as the task ends, but the snapshot may still be loading. Waiting
        // for it ensures that the load is in the list compared next.
        QTRY_VERIFY(state().workspace().snapshot());
        QCOMPARE(f->services->calls, calls);
    }

    // The tool check view comes back at the scroll offset the user left it
    // at, under its own key.
    void theToolCheckKeepsItsScrollOffset()
    {
        // Without a completed check the window opens on the tool check view, here a scroll area
        // with 3000 pixels of content in a window 720 high.
        f->services->persisted = false;
        f->views.toolCheckView = [](const ui::MainWindowRoles&) {
            auto* scroll = new QScrollArea;
            scroll->setObjectName(QStringLiteral("workspace_tool_check_scroll"));
            auto* tall = new QWidget;
            tall->setFixedHeight(3000);
            scroll->setWidget(tall);
            return scroll;
        };
        f->signIn();
        MainScaffold* home = f->openHome();
        QTRY_COMPARE(home->shown(), MainScaffold::Shown::toolCheck);
        auto* first = home->toolCheckView()->findChild<QScrollArea*>(QStringLiteral("workspace_tool_check_scroll"));
        // findChild() searches the descendants and not the view itself, so this covers a view that
        // is the scroll area.
        if (!first)
            first = qobject_cast<QScrollArea*>(home->toolCheckView());
        QVERIFY(first);
        // The scroll range is known only after the layout has run, and a page step before that
        // would move nothing.
        QTRY_VERIFY(first->verticalScrollBar()->maximum() > 300);
        // triggerAction() moves the bar as a user's click would and emits actionTriggered, which
        // setValue() does not.
        first->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        const int offset = first->verticalScrollBar()->value();
        QVERIFY(offset > 0);
        // Turns null when the old view is destroyed, so the comparison further down holds even if
        // the new view gets the same address.
        const QPointer<QScrollArea> before(first);

        awaitTask(state().completeToolCheckWithGit({ testing::FakeWindowServices::tool(QStringLiteral("git")) }));
        QCOMPARE(home->shown(), MainScaffold::Shown::shell);
        // Raises the gate a second time, which builds a new tool check view in place of the shell.
        state().workspace().requestToolCheck();
        QTRY_COMPARE(home->shown(), MainScaffold::Shown::toolCheck);
        auto* again = home->toolCheckView()->findChild<QScrollArea*>(QStringLiteral("workspace_tool_check_scroll"));
        if (!again)
            again = qobject_cast<QScrollArea*>(home->toolCheckView());
        QVERIFY(again && again != before.data());
        // The offset can be applied only once the new view has its scroll range, hence the wait.
        QTRY_COMPARE(again->verticalScrollBar()->value(), offset);
    }

    void selectingProjectsAgainMakesNoCall()
    {
        openSignedIn();
        QCOMPARE(section(), DesktopSection::projects);
        const qsizetype requests = f->backend().projectRequests().size();
        // The section is already shown, so not even the project list is asked for.
        awaitTask(state().selectDesktopSection(DesktopSection::projects));
        QCOMPARE(f->backend().projectRequests().size(), requests);

        // From another section: the list is asked for; unchanged, no reload.
        awaitTask(state().selectDesktopSection(DesktopSection::settings));
        awaitTask(state().selectDesktopSection(DesktopSection::projects));
        // Settings asks for no list, so the two selections together make one request.
        QCOMPARE(f->backend().projectRequests().size(), requests + 1);
        QVERIFY(f->services->calls.isEmpty());

        // A changed list reloads the projects quietly, keeping the tools.
        f->backend().setProjects(QStringLiteral("org-a"),
            QJsonArray { QJsonObject { { "id", "p-a3" }, { "name", "Alpha Three" }, { "slug", "alpha-three" } } });
        // The way through the settings is needed because selecting the current section would do
        // nothing.
        awaitTask(state().selectDesktopSection(DesktopSection::settings));
        awaitTask(state().selectDesktopSection(DesktopSection::projects));
        // "reuse" means the load takes the tools from the present snapshot and does not inspect
        // them again.
        QCOMPARE(f->services->calls, QStringList { "load alpha reuse" });
        QCOMPARE(state().workspace().snapshot()->projects().first().id(), QStringLiteral("p-a3"));
    }

    void theSidebarsDevSetupClearsTheFilter()
    {
        openSignedIn();
        awaitTask(state().activateDevSetupTab(QStringLiteral("p-a1")));
        QCOMPARE(section(), DesktopSection::devSetup);
        QCOMPARE(filter(), QStringLiteral("p-a1"));
        // The section stays the same here and only the filter goes. Selecting projects twice does
        // nothing, but a second selection of devSetup does have this effect.
        awaitTask(state().selectDesktopSection(DesktopSection::devSetup));
        QCOMPARE(filter(), std::nullopt);
    }

    void anOrganizationSwitchKeepsOnlyAFilterTheNewOrganizationHas_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("kept");
        QTest::newRow("project of the old organization") << "p-a1" << false;
        QTest::newRow("project of the new organization") << "p-b1" << true;
    }
    void anOrganizationSwitchKeepsOnlyAFilterTheNewOrganizationHas()
    {
        QFETCH(QString, filter);
        QFETCH(bool, kept);
        openSignedIn();
        // The filter is taken as given: "p-b1" is accepted while Alpha, which has no such project,
        // is still selected. Whether it stays is decided by the switch.
        awaitTask(state().activateDevSetupTab(filter));
        awaitTask(state().selectOrganization(QStringLiteral("org-b")));
        QCOMPARE(f->session().selectedOrganizationId(), QStringLiteral("org-b"));
        // The fetched column named filter hides the method of that name, hence the explicit this.
        QCOMPARE(this->filter().has_value(), kept);
        // The snapshot is patched with the new projects, the tools kept, and
        // handed to the workspace agent.
        QCOMPARE(f->services->calls, QStringList { "load beta reuse" });
        QCOMPARE(state().workspace().snapshot()->projects().first().id(), QStringLiteral("p-b1"));
        QCOMPARE(f->services->agentSnapshots.size(), 1);
    }

    void aSwitchFromTheSettingsReturnsBeforeThePatch()
    {
        openSignedIn();
        awaitTask(state().selectDesktopSection(DesktopSection::settings));
        testing::AnswerGate gate;
        f->services->loadGate = &gate;
        // The load is held by the gate, so this call could not return if the switch waited for the
        // patch when the settings are shown.
        awaitTask(state().selectOrganization(QStringLiteral("org-b")));
        // The patch has been started all the same, and it reaches the agent only after the gate
        // opens.
        QTRY_COMPARE(gate.waiting(), 1);
        QVERIFY(f->services->agentSnapshots.isEmpty());
        gate.open();
        QTRY_COMPARE(f->services->agentSnapshots.size(), 1);
    }

    void aReloadBegunForTheOldOrganizationDoesNotComeBack()
    {
        openSignedIn();
        testing::AnswerGate gate;
        f->services->loadGate = &gate;
        // Starts a quiet reload for Alpha that stops in the fake's load.
        core::spawnDetached(state().restartWorkspaceSnapshot({ .quiet = true, .reuseTools = true }));
        QTRY_COMPARE(gate.waiting(), 1);
        // The load already waiting stays held, while the one for Beta passes. Without this line
        // the switch would wait behind the same gate.
        f->services->loadGate = nullptr;
        awaitTask(state().selectOrganization(QStringLiteral("org-b")));
        gate.open();
        // The quiet refresh flag drops once no such reload is under way, so the snapshot checked
        // next is the final one.
        QTRY_VERIFY(!state().workspace().isQuietRefresh());
        QCOMPARE(state().workspace().snapshot()->projects().first().organizationSlug(), QStringLiteral("beta"));
    }

    // Work begun for the previous organization patches only the tools it
    // re-inspected into the snapshot of the organization now selected.
    void lateToolWorkKeepsTheNewOrganizationsProjects_data()
    {
        QTest::addColumn<QString>("work");
        QTest::newRow("refresh after a job") << "job";
        QTest::newRow("Git patch") << "git";
    }
    void lateToolWorkKeepsTheNewOrganizationsProjects()
    {
        QFETCH(QString, work);
        openSignedIn();
        // The Git patch inspects git, and the refresh after a job inspects whatever was installed,
        // here brew. The rest of the test is the same for both.
        const QString executable = work == "git" ? QStringLiteral("git") : QStringLiteral("brew");
        workspace::DeveloperToolStatus::Fields fields;
        fields.name = executable;
        fields.executable = executable;
        fields.installed = true;
        // An invented version as a marker: once the snapshot shows "9.9", the late result has
        // arrived.
        fields.versionLabel = QStringLiteral("9.9");
        f->services->refreshedTools.insert(executable, workspace::DeveloperToolStatus(fields));
        testing::AnswerGate gate;
        f->services->refreshGates.insert(executable, &gate);
        if (work == "git")
            core::spawnDetached(state().tools().patchGitToolInSnapshot());
        else
            core::spawnDetached(state().tools().refreshToolsAfterInstall(executable, true));
        // The work was begun under Alpha and is now held, so the switch below overtakes it.
        QTRY_COMPARE(gate.waiting(), 1);
        awaitTask(state().selectOrganization(QStringLiteral("org-b")));
        QCOMPARE(state().workspace().snapshot()->projects().first().id(), QStringLiteral("p-b1"));
        gate.open();
        // The late result is not thrown away: its tool goes into Beta's snapshot.
        QTRY_COMPARE(
            state().workspace().snapshot()->toolByExecutable(executable)->versionLabel(), QStringLiteral("9.9"));
        const QList<workspace::WorkspaceProject> projects = state().workspace().snapshot()->projects();
        // The late work started from Alpha, which has two projects. Still finding one, Beta's,
        // shows that it left the project list alone.
        QCOMPARE(projects.size(), 1);
        QCOMPARE(projects.first().id(), QStringLiteral("p-b1"));
        // The agent has to get the same combination, Beta's project with the new tool, and not the
        // snapshot the work began with.
        QCOMPARE(f->services->agentSnapshots.last().projects().first().id(), QStringLiteral("p-b1"));
    }

    // The first switch's selection ends while the second one's organization
    // is selected; the second one then fails and the first organization is
    // selected again: the snapshot ends with that organization's projects.
    void overlappingSwitchesWhoseLaterOneFailsEndOnTheSelectedOrganization()
    {
        OverlappingSwitches switches;
        startOverlappingSwitches(switches);
        testing::AnswerGate& beta = switches.beta;
        testing::AnswerGate& gamma = switches.gamma;
        const bool& firstDone = switches.firstDone;
        const bool& secondFailed = switches.secondFailed;
        // Beta's answer arrives while Gamma is the selected organization.
        beta.open();
        QTRY_VERIFY(firstDone);
        gamma.open();
        // The second switch ends after it has selected Beta again and
        // patched the snapshot: what it leaves is the end state.
        QTRY_VERIFY(secondFailed);
        // Gamma's failure takes the session back to what was selected before it, which is Beta and
        // not Alpha.
        QCOMPARE(f->session().selectedOrganizationId(), QStringLiteral("org-b"));
        QCOMPARE(f->session().projects().first().id, QStringLiteral("p-b1"));
        // With no refresh of either kind running, nothing can still replace the snapshot compared
        // next.
        QVERIFY(!state().workspace().isQuietRefresh() && !state().workspace().isRefreshing());
        QCOMPARE(state().workspace().snapshot()->projects().first().organizationSlug(), QStringLiteral("beta"));
    }

    // Two switches that both fail while they overlap: the second one's
    // previous organization never got its projects and cannot be loaded
    // now. The window goes back to the organization whose projects are in
    // force, so selecting the other one again later loads its projects.
    void overlappingSwitchesThatBothFailLeaveNoOrganizationWithAnothersProjects()
    {
        OverlappingSwitches switches;
        startOverlappingSwitches(switches);
        testing::AnswerGate& beta = switches.beta;
        testing::AnswerGate& gamma = switches.gamma;
        const bool& firstDone = switches.firstDone;
        const bool& secondFailed = switches.secondFailed;
        // Beta's projects come while Gamma is selected and are dropped; then
        // Beta cannot be loaded any more.
        beta.open();
        QTRY_VERIFY(firstDone);
        // Removed after the first switch has ended and before the second one fails, so the attempt
        // to return to Beta finds no projects.
        f->backend().removeProjects(QStringLiteral("org-b"));
        gamma.open();
        // The second switch ends after its attempts to select Beta and then
        // Alpha again: what it leaves is the end state.
        QTRY_VERIFY(secondFailed);
        QVERIFY(!state().workspace().isQuietRefresh() && !state().workspace().isRefreshing());
        // Gamma failed and so did the return to Beta, which leaves Alpha, the last organization
        // whose projects were actually loaded.
        QCOMPARE(f->session().selectedOrganizationId().value_or(QString()), QStringLiteral("org-a"));
        QCOMPARE(f->session().projects().first().id, QStringLiteral("p-a1"));
        QCOMPARE(state().workspace().snapshot()->projects().first().organizationSlug(), QStringLiteral("alpha"));

        // Beta is back: selecting it loads its projects.
        f->backend().setProjects(QStringLiteral("org-b"),
            QJsonArray { QJsonObject { { "id", "p-b1" }, { "name", "Beta One" }, { "slug", "beta-one" } } });
        // This has to be a real switch. Had the session stayed on Beta with Alpha's projects,
        // selecting Beta again could have passed for no change.
        awaitTask(state().selectOrganization(QStringLiteral("org-b")));
        QCOMPARE(f->session().selectedOrganizationId(), QStringLiteral("org-b"));
        QCOMPARE(f->session().projects().first().id, QStringLiteral("p-b1"));
        QTRY_COMPARE(state().workspace().snapshot()->projects().first().organizationSlug(), QStringLiteral("beta"));
    }

    // A switch's patch that a later switch overtook keeps its result to
    // itself, even when the session holds what it was built for again.
    void anOvertakenPatchIsDropped()
    {
        openSignedIn();
        testing::AnswerGate first;
        // Set after the opening, so the first load it stops is the one that patches in Beta.
        f->services->loadGate = &first;
        bool firstDone = false;
        startSwitch(QStringLiteral("org-b"), &firstDone);
        QTRY_COMPARE(first.waiting(), 1);
        f->services->loadGate = nullptr;
        // Goes to Alpha and back to Beta, so the session again looks just as it did when the held
        // patch began. Comparing organizations could not tell that the patch is out of date.
        awaitTask(state().selectOrganization(QStringLiteral("org-a")));
        awaitTask(state().selectOrganization(QStringLiteral("org-b")));
        QCOMPARE(state().workspace().snapshot()->projects().first().organizationSlug(), QStringLiteral("beta"));
        // Taken before the gate opens: an unchanged count afterwards means that the old patch was
        // not handed to the agent.
        const qsizetype handedOn = f->services->agentSnapshots.size();
        first.open();
        // The first switch ends once its patch has its snapshot and has
        // stored it or not.
        QTRY_VERIFY(firstDone);
        QCOMPARE(f->services->agentSnapshots.size(), handedOn);
    }

    void openProjectLinks_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("organization");
        // A link without a slug opens its project in the organization already selected.
        QTest::newRow("no slug") << ""
                                 << "org-a";
        // Blanks around the slug are ignored, so this matches Alpha, and no switch is needed.
        QTest::newRow("the selected organization's slug") << " alpha "
                                                          << "org-a";
        // No organization has this slug here; the link still opens the project and stays with
        // Alpha.
        QTest::newRow("a slug nobody has") << "gamma"
                                           << "org-a";
        // Slugs are compared with their case: "BETA" does not match "beta", so there is no switch.
        QTest::newRow("a slug in another case") << "BETA"
                                                << "org-a";
        QTest::newRow("another organization's slug") << "beta"
                                                     << "org-b";
    }
    void openProjectLinks()
    {
        QFETCH(QString, slug);
        QFETCH(QString, organization);
        openSignedIn();
        const qsizetype requests = f->backend().projectRequests().size();
        f->deepLinks().handleUri(QStringLiteral("corvane://open-project?projectId=p-x&organizationSlug=%1").arg(slug));
        // The pending link is cleared once it has been handled, so the checks below see the
        // result.
        QTRY_VERIFY(!f->deepLinks().pendingOpenProject());
        QCOMPARE(g_shownWindows, 1);
        QCOMPARE(f->session().selectedOrganizationId(), organization);
        // A switch costs one request for the new organization's projects; the rows that stay on
        // org-a cost none.
        QCOMPARE(f->backend().projectRequests().size(), requests + (organization == "org-a" ? 0 : 1));
        QCOMPARE(section(), DesktopSection::devSetup);
        // The link's project id becomes the filter as it stands, without a look at the loaded
        // projects.
        QCOMPARE(filter(), QStringLiteral("p-x"));
    }

    void aFailedSwitchSaysWhyAndKeepsTheOrganization()
    {
        QJsonArray organizations = testing::FakeBackend::defaultOrganizations();
        // An organization whose projects the backend cannot find.
        organizations.append(
            QJsonObject { { "id", "org-c" }, { "name", "Gamma" }, { "slug", "gamma" }, { "role", "developer" } });
        f->backend().setOrganizations(organizations);
        openSignedIn();
        // Gives the test a filter of the old organization, to show that the failed switch leaves
        // it in place.
        awaitTask(state().activateDevSetupTab(QStringLiteral("p-a1")));
        f->deepLinks().handleUri(QStringLiteral("corvane://open-project?projectId=p-c1&organizationSlug=gamma"));
        QTRY_COMPARE(currentNoticeText(), QStringLiteral("Organisation nicht gefunden."));
        // The previous organization is selected again, with its projects;
        // the filter, the snapshot and the pending link stay.
        QTRY_COMPARE(f->session().selectedOrganizationId(), QStringLiteral("org-a"));
        QCOMPARE(f->session().projects().first().id, QStringLiteral("p-a1"));
        QCOMPARE(filter(), QStringLiteral("p-a1"));
        QVERIFY(f->deepLinks().pendingOpenProject());
        // Neither the failure nor the return to Alpha reloads the snapshot.
        QVERIFY(f->services->calls.isEmpty());
    }

    void aLinkWhileSignedOutWaitsForTheSignIn()
    {
        MainScaffold* home = f->openHome();
        // Lets the first frame pass, so the link meets a window that is already open but has no
        // session.
        QTest::qWait(20);
        f->deepLinks().handleUri(QStringLiteral("corvane://open-project?projectId=p-a2"));
        // The window comes forward; nothing else happens.
        QTRY_COMPARE(g_shownWindows, 1);
        QVERIFY(f->deepLinks().pendingOpenProject());
        QCOMPARE(home->state().sections().section(), DesktopSection::projects);

        // Signs in without restoring first, so the link has to be picked up from the sign-in
        // itself.
        const bool signedIn = awaitTask(f->session().startSignIn(), std::chrono::seconds(60));
        QVERIFY(signedIn);
        QTRY_VERIFY(!f->deepLinks().pendingOpenProject());
        // The window is brought forward once when the link arrives and once more when it is
        // carried out.
        QCOMPARE(g_shownWindows, 2);
        QCOMPARE(home->state().sections().section(), DesktopSection::devSetup);
        QCOMPARE(home->state().sections().projectFilter(), QStringLiteral("p-a2"));
    }

    void aLinkBeforeTheWindowIsHandledAfterItsFirstFrame()
    {
        f->signIn();
        // There is no window yet, so the deep link service keeps the link as pending until one
        // opens.
        f->deepLinks().handleUri(QStringLiteral("corvane://open-project?projectId=p-a1"));
        QVERIFY(f->openHome());
        QTRY_VERIFY(!f->deepLinks().pendingOpenProject());
        QCOMPARE(section(), DesktopSection::devSetup);
        QCOMPARE(filter(), QStringLiteral("p-a1"));
    }

    void webPagesAreAskedForFirst()
    {
        openSignedIn();
        // The page's address depends on the language, so it is built from the locale the window
        // uses.
        const QUrl page(core::corvaneSupportUrl(QLocale(texts().localeName())));

        bool ended = false;
        // openHelp() waits for the dialog's answer, so it runs detached; awaiting it here would
        // leave nobody to click.
        startOpenHelp(&ended);
        ui::BrowserPageConfirmDialog* dialog = f->openDialog<ui::BrowserPageConfirmDialog>();
        QVERIFY(dialog);
        dialog->cancelButton()->click();
        QTRY_VERIFY(ended);
        QVERIFY(f->navigator()->openDialogs().isEmpty());
        QVERIFY(!f->browser().openedUrls().contains(page));

        // The second round closes the dialog without an answer, which has to count as a refusal
        // just like Cancel.
        core::spawnDetached(state().webPages().openHelp());
        dialog = f->openDialog<ui::BrowserPageConfirmDialog>();
        dialog->dismissWithoutResult();
        QTRY_VERIFY(f->navigator()->openDialogs().isEmpty());
        QVERIFY(!f->browser().openedUrls().contains(page));

        // From here on the fake browser notes the address and does not follow it.
        f->browser().setFollowLinks(false);
        core::spawnDetached(state().webPages().openHelp());
        f->openDialog<ui::BrowserPageConfirmDialog>()->openButton()->click();
        QTRY_VERIFY(f->browser().openedUrls().contains(page));

        // A URL the system does not take: a notice names the page.
        f->browser().setAvailable(false);
        awaitTask(
            state().webPages().openUrl(QUrl(QStringLiteral("https://example.test/x")), QStringLiteral("Dashboard")));
        // The notice uses the name passed with the address, not the address itself.
        QCOMPARE(currentNoticeText(), texts().local_snackbar_open_failed(QStringLiteral("Dashboard")));
    }

    void theRemoteDevelopmentOverview()
    {
        openSignedIn();
        f->browser().setFollowLinks(false);
        const QUrl overview(QStringLiteral("http://127.0.0.1:9400/"));
        // Outside cloud mode the given address goes to the browser unchanged.
        awaitTask(state().remoteDevelopment().openRemoteDevelopmentOverview(overview, QStringLiteral("Overview")));
        QCOMPARE(f->browser().openedUrls().last(), overview);

        // In cloud mode through the backend's browser session.
        f->services->cloud = true;
        awaitTask(state().remoteDevelopment().openRemoteDevelopmentOverview(overview, QStringLiteral("Overview")));
        const QUrl opened = f->browser().openedUrls().last();
        QCOMPARE(opened.host(), QStringLiteral("gateway.example.test"));
        QCOMPARE(opened.scheme(), QStringLiteral("https"));

        // Signed out: a notice, and no backend call.
        const int count = static_cast<int>(f->browser().openedUrls().size());
        const qsizetype requests = f->backend().peer().requests().size();
        // Both counts were taken before this logout, so they also show that logout(false) opens no
        // page and makes no backend request.
        awaitTask(f->session().logout(false));
        awaitTask(state().remoteDevelopment().openRemoteDevelopmentOverview(overview, QStringLiteral("Overview")));
        QCOMPARE(f->browser().openedUrls().size(), count);
        QCOMPARE(f->backend().peer().requests().size(), requests);
        QCOMPARE(currentNoticeText(), texts().local_snackbar_open_failed(QStringLiteral("Overview")));
    }

    void onlyWebPagesOfTheBackendAreOpened_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://gateway.example.test/establish?x=1" << true;
        // Plain http is accepted, as is an IP address with a port for a host.
        QTest::newRow("http") << "http://127.0.0.1:3005/establish" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // The app's own link scheme is refused too: a page address must not act as an open-project
        // link.
        QTest::newRow("custom scheme") << "corvane://open-project?projectId=p1" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        // The scheme alone is not enough: three slashes leave the host empty.
        QTest::newRow("no host") << "https:///path" << false;
        QTest::newRow("relative") << "/establish" << false;
    }
    void onlyWebPagesOfTheBackendAreOpened()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        // Checks the rule by itself; no window is opened and no browser is involved.
        QCOMPARE(ui::WebPageOpener::isBrowserUrl(QUrl(url)), opened);
    }

    void theTrayNavigatesAndIsConsumed()
    {
        openSignedIn();
        f->tray().setNavigationTarget(session::TrayNavigationTarget::settings);
        // Compared without waiting: the window follows the tray within the setter call and empties
        // the target again.
        QCOMPARE(section(), DesktopSection::settings);
        QCOMPARE(f->tray().navigationTarget(), std::nullopt);
        awaitTask(state().activateDevSetupTab(QStringLiteral("p-a1")));
        f->tray().setNavigationTarget(session::TrayNavigationTarget::developmentSetup);
        // The tray's target drops the project filter, as the sidebar's entry does.
        QCOMPARE(filter(), std::nullopt);
        f->tray().setNavigationTarget(session::TrayNavigationTarget::showWindow);
        // showWindow changes no section, but it is consumed like the others.
        QCOMPARE(section(), DesktopSection::devSetup);
        QCOMPARE(f->tray().navigationTarget(), std::nullopt);
    }

    void darkModeFollowsTheLastWindow()
    {
        openSignedIn();
        QVERIFY(!ui::isDarkMode());
        // setDark() returns after the cross-fade, so the values can be read directly.
        f->setDark(true);
        QVERIFY(ui::isDarkMode());
        QCOMPARE(ui::AppColors::recordedBrightness(), ui::Brightness::dark);
        // Switches back to light as well, since both directions have to update the recorded mode.
        f->setDark(false);
        QVERIFY(!ui::isDarkMode());
    }
};

// The test class with Q_OBJECT is defined in this source file, so the moc output has to be
// included here, after the class.
CORVANE_TEST_MAIN(TestMainScaffold)
#include "tst_main_scaffold.moc"
