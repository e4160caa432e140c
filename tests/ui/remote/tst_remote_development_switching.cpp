// The remote-development section over scripted services: its states, the
// switching protocol in both directions with its cancels and failures, the
// local-network question, the prerequisites, the cloud registration, the
// network access change and the start page.

#include "remote_section_fixture.h"

#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/app_exception.h"
#include "remote/computer/developer_computer_service.h"
#include "session/backend_request_exception.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/themed_label.h"
#include "ui/remote/local_network_activation_confirm_dialog.h"
#include "ui/remote/remote_development_alert_dialog.h"
#include "ui/remote/remote_development_control_card.h"
#include "ui/remote/remote_development_disabled_state.h"
#include "ui/remote/remote_development_loading_dialog.h"
#include "ui/remote/remote_development_network_access_option.h"
#include "ui/remote/remote_development_network_access_selector.h"
#include "ui/remote/remote_development_prerequisites.h"
#include "ui/remote/remote_development_section.h"
#include "ui/remote/remote_development_section_state.h"

#include <QPushButton>
#include <QTest>

using namespace corvane;
using corvane::testing::AnswerGate;
using corvane::testing::RemoteSectionFixture;
using Access = remote::RemoteDevelopmentNetworkAccess;
using TunnelState = remote::RemoteDevelopmentTunnelConnectionState;

namespace {

// Fails as an agent with an unusable port would; the section shows the message behind a prefix of
// its own.
void raiseState(const QString& message)
{
    throw core::StateError(message);
}

} // namespace

// Most tests press the section's buttons and then compare the fake's call record as a whole. The
// order of the lines is the protocol under test, so an added, missing or moved service call makes
// a test fail. Gates hold a call open where the state in between matters.
class TestRemoteDevelopmentSwitching : public QObject {
    Q_OBJECT
private:
    // Held by pointer because some tests end the fixture from init() and make another one over a
    // fake they have prepared.
    std::unique_ptr<RemoteSectionFixture> f;

    testing::FakeRemoteDevelopmentServices& services() const { return f->fake(); }
    ui::RemoteDevelopmentSection* section() const { return f->section(); }
    // This and card() ask the present section each time, since a rebuild replaces it. Each is null
    // while the section shows the other one or the empty state.
    ui::RemoteDevelopmentDisabledState* panel() const { return section()->disabledState(); }
    ui::RemoteDevelopmentControlCard* card() const { return section()->controlCard(); }

    // Looks through all open dialogs instead of the topmost, because an alert or another dialog
    // may lie above the loading dialog. It doesn't wait; f->openDialog() does.
    ui::RemoteDevelopmentLoadingDialog* loadingDialog() const
    {
        for (ui::ModalDialog* dialog : f->openDialogs())
            if (auto* loading = qobject_cast<ui::RemoteDevelopmentLoadingDialog*>(dialog))
                return loading;
        return nullptr;
    }

    // The project is on disk and both required tools are listed as installed, so with the fake's
    // defaults the prerequisites are met.
    void buildOneProject() { f->build(f->snapshot({ f->project(QStringLiteral("alpha")) })); }

    void buildRunning()
    {
        // Has to come before the build: a notification alone doesn't turn the panel into the card.
        services().serverRunning = true;
        buildOneProject();
        QVERIFY(card());
    }

    // Passes at once when no operation has begun, so it proves something only after a press that
    // really started one.
    void waitUntilIdle() { QTRY_VERIFY(!f->state().isBusy()); }

    void pressStart()
    {
        QVERIFY(panel());
        // click() does nothing on a disabled button. Without this check the test would fail later,
        // at a wait that says little about the cause.
        QVERIFY(panel()->startButton()->isEnabled());
        panel()->startButton()->click();
    }

    void pressDisable()
    {
        QVERIFY(card());
        QVERIFY(card()->deactivateButton()->isEnabled());
        card()->deactivateButton()->click();
    }

    // Also false when there is no selector at all, as in workspace mode.
    static bool isLocked(ui::RemoteDevelopmentDisabledState* disabled)
    {
        return disabled->selector() && disabled->selector()->isLocked();
    }

private Q_SLOTS:
    // Runs before each test and each data row, so calls, scripts and values start from the fake's
    // defaults.
    void init() { f = std::make_unique<RemoteSectionFixture>(); }
    // The test function has returned by now, so gates local to it are gone before the fixture.
    // Scripts and fixture hold them through QPointer, which then reads null.
    void cleanup() { f.reset(); }

    // Three gates stop the protocol at the start, the stop and the refresh, and the view is
    // checked at each of these points. The rebuilds in between stand for a main window that renews
    // its pane in the middle of an operation.
    void theSectionWalksThroughItsStates()
    {
        buildOneProject();
        // Off: the panel, start enabled, the selector editable.
        QVERIFY(panel() && !card() && !section()->projectGrid());
        QVERIFY(panel()->startButton()->isEnabled());
        QVERIFY(!isLocked(panel()));

        // Switching on: the panel stays, also when the agent's server runs
        // already and the window builds the pane anew.
        AnswerGate started;
        services().scripts[QStringLiteral("start")].gate = &started;
        pressStart();
        // A waiting count of 1 means the call has arrived and is held, so nothing moves on until
        // the gate opens.
        QTRY_COMPARE(started.waiting(), 1);
        // The fake opens its server before it answers. The panel after the rebuild thus comes from
        // the running operation, not from isServerRunning().
        QVERIFY(services().serverRunning);
        f->rebuild();
        QVERIFY(panel() && !card());
        QVERIFY(!panel()->startButton()->isEnabled());
        QVERIFY(isLocked(panel()));
        QVERIFY(loadingDialog());
        QCOMPARE(loadingDialog()->titleLabel()->text(), f->texts().local_remote_development_activating_title());
        QCOMPARE(loadingDialog()->subtitleLabel()->text(), f->texts().local_remote_development_activating_subtitle());

        // On: the card and the grid; the snapshot went to the agent.
        started.open();
        waitUntilIdle();
        QVERIFY(card() && section()->projectGrid() && !panel());
        QCOMPARE(section()->projectCards().size(), 1);
        QVERIFY(card()->deactivateButton()->isEnabled());
        QVERIFY(f->openDialogs().isEmpty());
        // The prerequisites are asked before the start. With localhost access there is neither a
        // registration nor a mark.
        QCOMPARE(services().calls, QStringList({ "installed", "start" }));
        QCOMPARE(f->calls, QStringList({ "refresh" }));
        QVERIFY(!services().agentSnapshots.isEmpty());

        // Switching off: the card stays with Disable disabled.
        AnswerGate stopped;
        services().scripts[QStringLiteral("stop")].gate = &stopped;
        pressDisable();
        QTRY_COMPARE(stopped.waiting(), 1);
        // The fake answers a stop before it closes the server, so the agent is still running here
        // and the start page can still be opened.
        QVERIFY(card() && section()->projectGrid());
        QVERIFY(!card()->deactivateButton()->isEnabled());
        QVERIFY(card()->openButton()->isEnabled());
        QVERIFY(loadingDialog());
        QCOMPARE(loadingDialog()->titleLabel()->text(), f->texts().local_remote_development_deactivating_title());

        // Switching off with the agent stopped: the locked panel.
        AnswerGate refreshed;
        // Set before the stop is let go, because the refresh follows straight after it.
        f->refreshGate = &refreshed;
        stopped.open();
        // The server is closed now but the operation hasn't ended: the panel shows, still locked.
        QTRY_COMPARE(refreshed.waiting(), 1);
        f->rebuild();
        QVERIFY(panel() && !card());
        QVERIFY(!panel()->startButton()->isEnabled());
        QVERIFY(isLocked(panel()));

        // Off again.
        refreshed.open();
        waitUntilIdle();
        QVERIFY(panel() && panel()->startButton()->isEnabled() && !isLocked(panel()));
        QVERIFY(f->openDialogs().isEmpty());
        QVERIFY(!f->hasNotice());
    }

    void withoutProjectsOnlyTheEmptyStateShows_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    // The running flag makes no difference without projects, which is why both rows expect the
    // same.
    void withoutProjectsOnlyTheEmptyStateShows()
    {
        QFETCH(bool, running);
        services().serverRunning = running;
        f->resize(1100, 700);
        f->build(f->snapshot({}));
        QVERIFY(section()->emptyState());
        QVERIFY(!panel() && !card() && !section()->projectGrid());
        QCOMPARE(section()->emptyStateBox()->height(), 480);
        // The agent is not asked at all.
        QVERIFY(services().agentSnapshots.isEmpty());
        f->resize(1100, 1000);
        // A window 300 pixels taller adds only 80 to the box, from 480 to 560, so the height
        // doesn't follow the window one to one. resize() flushes the layout, so it can be read at
        // once.
        QCOMPARE(section()->emptyStateBox()->height(), 560);
        section()->emptyState()->button()->click();
        QCOMPARE(f->calls, QStringList({ "create" }));
        QCOMPARE(ui::RemoteDevelopmentSection::emptyStateHeight(400), 280);
    }

    // A second request during an operation is dropped, whichever way it comes and whichever
    // direction it asks for.
    void pressesWhileAnOperationRunsChangeNothing()
    {
        AnswerGate started;
        services().scripts[QStringLiteral("start")].gate = &started;
        buildOneProject();
        pressStart();
        QTRY_COMPARE(started.waiting(), 1);
        f->rebuild();
        panel()->startButton()->click();
        QTest::qWait(20);
        // Goes past the disabled button, so here the state itself has to refuse. Both tasks end
        // while the start is still held, which shows that they don't wait for it.
        testing::awaitTask(f->state().setRemoteDevelopmentEnabled(true));
        testing::awaitTask(f->state().setRemoteDevelopmentEnabled(false));
        QCOMPARE(services().calls, QStringList({ "installed", "start" }));
        QCOMPARE(f->openDialogs().size(), 1);
        started.open();
        waitUntilIdle();
        // Unchanged after the end as well: the refused requests weren't queued.
        QCOMPARE(services().calls, QStringList({ "installed", "start" }));
    }

    void theLocalNetworkAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("started");
        QTest::newRow("enable") << "enable" << true;
        QTest::newRow("close button") << "close" << false;
        QTest::newRow("tap beside") << "beside" << false;
    }
    // The question comes before the operation: while it is open the section isn't busy, there is
    // no loading dialog and no service has been called. Only the enable button goes on; the close
    // button and a click beside the dialog's panel both count as no.
    void theLocalNetworkAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, started);
        services().access = Access::allInterfaces;
        buildOneProject();
        pressStart();
        auto* question = f->openDialog<ui::LocalNetworkActivationConfirmDialog>();
        QVERIFY(question);
        QVERIFY(!loadingDialog());
        QVERIFY(!f->state().isBusy());
        QVERIFY(services().calls.isEmpty());
        if (answer == QLatin1String("enable"))
            question->enableButton()->click();
        else if (answer == QLatin1String("close"))
            question->closeButton()->click();
        else
            QTest::mouseClick(question, Qt::LeftButton, {}, QPoint(5, 5));
        waitUntilIdle();
        // After a refusal the section was never busy, so the wait above passes at once. This pause
        // gives an unwanted start time to show.
        QTest::qWait(20);
        QCOMPARE(services().calls.contains(QStringLiteral("start")), started);
        if (!started) {
            QVERIFY(services().calls.isEmpty());
            QVERIFY(f->openDialogs().isEmpty());
            QVERIFY(panel()->startButton()->isEnabled());
        }
    }

    // Both tools are missing, so the list names both, and the start ends there without a failure
    // notice.
    void missingPrerequisitesAreShownAndNothingStarts()
    {
        services().codeServerInstalled = false;
        AnswerGate listClosed;
        f->dialogGate = &listClosed;
        // The two false values list code-server and the extension as not installed.
        f->build(f->snapshot({ f->project(QStringLiteral("alpha")) }, false, false));
        pressStart();
        // The gate keeps the list open, as a user reading it would.
        QTRY_COMPARE(listClosed.waiting(), 1);
        QCOMPARE(f->calls, QStringList({ "prerequisites: code-server,corvane-extension" }));
        // The list's dialog lies over the loading dialog until it closes.
        QVERIFY(loadingDialog());
        listClosed.open();
        waitUntilIdle();
        // Idle comes first and the dialog may go a little later, hence a wait of its own.
        QTRY_VERIFY(!loadingDialog());
        QVERIFY(!services().calls.contains(QStringLiteral("start")));
        QVERIFY(!f->hasNotice());
    }

    void thePrerequisitesFollowTheController_data()
    {
        QTest::addColumn<bool>("controllerFinds");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("versionLabel");
        QTest::addColumn<QStringList>("missing");
        QTest::newRow("found by the controller, listed as missing") << true << true << "" << QStringList();
        QTest::newRow("not found, listed without a version") << false << true << "" << QStringList({ "code-server" });
        QTest::newRow("not found, listed with a version") << false << true << "4.1" << QStringList({ "code-server" });
        QTest::newRow("not found, not listed") << false << false << "" << QStringList({ "code-server" });
    }
    // Whether code-server is missing is the controller's word alone; the snapshot only supplies
    // the name and version shown for it.
    void thePrerequisitesFollowTheController()
    {
        QFETCH(bool, controllerFinds);
        QFETCH(bool, listed);
        QFETCH(QString, versionLabel);
        QFETCH(QStringList, missing);
        services().codeServerInstalled = controllerFinds;
        QList<workspace::DeveloperToolStatus> tools;
        if (listed) {
            workspace::DeveloperToolStatus::Fields fields;
            fields.name = QStringLiteral("code-server (brew)");
            fields.executable = QStringLiteral("code-server");
            fields.installed = true;
            fields.versionLabel = versionLabel;
            tools.append(workspace::DeveloperToolStatus(fields));
        }
        workspace::DeveloperToolStatus::Fields extension;
        extension.executable = QStringLiteral("corvane-extension");
        // The extension is installed in each row, so only code-server can turn up in the result.
        extension.installed = true;
        tools.append(workspace::DeveloperToolStatus(extension));
        const QList<workspace::DeveloperToolStatus> found
            = testing::awaitTask(ui::RemoteDevelopmentPrerequisites::missing(
                services(), workspace::DeveloperWorkspaceSnapshot({}, tools, {})));
        QStringList ids;
        for (const workspace::DeveloperToolStatus& tool : found)
            ids.append(tool.executable());
        QCOMPARE(ids, missing);
        if (found.isEmpty())
            return;
        // The entry reads as not installed although the snapshot listed the tool as installed,
        // because the controller didn't find it.
        QVERIFY(!found.first().installed());
        QCOMPARE(found.first().name(), listed ? QStringLiteral("code-server (brew)") : QStringLiteral("Code-Server"));
        // A listed tool with version "4.1" keeps that label; without a version, or when the tool
        // isn't listed, the label is "Nicht installiert".
        QCOMPARE(
            found.first().versionLabel(), versionLabel.isEmpty() ? QStringLiteral("Nicht installiert") : versionLabel);
    }

    // The counterpart for the extension, which the controller isn't asked about. Left out of the
    // snapshot, it counts as missing and gets a ready-made entry; listed as not installed, its own
    // entry is handed on.
    void theExtensionStatusComesFromTheSnapshot()
    {
        const auto ids = [](const QList<workspace::DeveloperToolStatus>& tools) {
            QStringList list;
            for (const auto& tool : tools)
                list.append(tool.executable() + QLatin1Char('/') + tool.versionLabel());
            return list;
        };
        // This snapshot lists no tools, yet code-server isn't reported, as the fake's controller
        // finds it.
        const QList<workspace::DeveloperToolStatus> absent = testing::awaitTask(
            ui::RemoteDevelopmentPrerequisites::missing(services(), workspace::DeveloperWorkspaceSnapshot()));
        QCOMPARE(ids(absent), QStringList({ "corvane-extension/Nicht geprüft" }));
        QCOMPARE(absent.first().name(), QStringLiteral("Corvane Extension"));
        QCOMPARE(absent.first().installLabel(), QStringLiteral("Extension installieren"));
        const QList<workspace::DeveloperToolStatus> listed
            = testing::awaitTask(ui::RemoteDevelopmentPrerequisites::missing(services(), f->snapshot({}, true, false)));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().name(), QStringLiteral("Corvane Extension"));
        // Empty because the fixture gives tools that aren't installed no version; "Nicht geprüft"
        // is kept for a tool that isn't listed.
        QCOMPARE(listed.first().versionLabel(), QString());
    }

    void theCloudRegistersThisComputerFirst()
    {
        services().access = Access::cloud;
        buildOneProject();
        pressStart();
        waitUntilIdle();
        // The registration supplies the hostname and the overview URL, and both are stored before
        // the agent starts. The backend is marked only after the start, so it doesn't read enabled
        // while no agent is running.
        QCOMPARE(services().calls,
            QStringList({ "installed", "register lenas-laptop org-1", "hostname c1.gateway.example.test",
                "overviewUrl https://c1.gateway.example.test/", "start", "loadRegistration", "mark true org-1" }));
        QCOMPARE(f->calls, QStringList({ "refresh" }));
        QVERIFY(card());
        QCOMPARE(services().backendEnabled, std::optional<bool>(true));
    }

    void theCloudNeedsAnOrganization()
    {
        services().access = Access::cloud;
        // An id made of blanks counts as no organization.
        services().organizationId = QStringLiteral("  ");
        buildOneProject();
        pressStart();
        auto* alert = f->openDialog<ui::RemoteDevelopmentAlertDialog>();
        QVERIFY(alert);
        QCOMPARE(alert->titleLabel()->text(), f->texts().local_cloud_remote_development_org_required_title());
        QCOMPARE(alert->messageLabel()->text(), f->texts().local_cloud_remote_development_org_required_message());
        QCOMPARE(alert->button()->text(), f->texts().corvane_action_close());
        // The alert lies above the loading dialog, and the operation goes on to its end only when
        // the alert is closed.
        QVERIFY(loadingDialog());
        alert->button()->click();
        waitUntilIdle();
        QTRY_VERIFY(f->openDialogs().isEmpty());
        // Ends before the registration, so there is nothing to undo.
        QCOMPARE(services().calls, QStringList({ "installed" }));
        QVERIFY(!f->hasNotice());
    }

    void aFailedRegistrationShowsItsTextAndStartsNothing()
    {
        services().access = Access::cloud;
        services().scripts[QStringLiteral("register")].raise
            = [] { throw session::BackendRequestException(QStringLiteral("Keine Berechtigung."), 403); };
        buildOneProject();
        pressStart();
        waitUntilIdle();
        // The agent hadn't been started yet, so no stop follows, unlike after a failing start.
        QCOMPARE(services().calls, QStringList({ "installed", "register lenas-laptop org-1" }));
        // The backend's own text, without the prefix that failures from the start onwards get.
        QCOMPARE(f->takeNotice(), QStringLiteral("Keine Berechtigung."));
        QVERIFY(panel());
    }

    // The access is set to cloud on purpose: in workspace mode it leads to no registration when
    // switching on and to no mark in either direction.
    void workspaceModeNeitherRegistersNorMarks()
    {
        // Ended before the new one is made. With a plain assignment the old fixture would be
        // destroyed after the new one was built, and its destructor would reset the desktop
        // underneath it.
        f.reset();
        auto fake = std::make_shared<testing::FakeRemoteDevelopmentServices>();
        fake->access = Access::cloud;
        fake->context.mode = core::WorkspaceRuntimeMode::workspace;
        f = std::make_unique<RemoteSectionFixture>(fake);
        buildOneProject();
        // The mode is known only when the context has been loaded, so it is polled.
        QTRY_VERIFY(f->state().isWorkspaceMode());
        QVERIFY(panel() && !panel()->selector());
        pressStart();
        waitUntilIdle();
        QCOMPARE(services().calls, QStringList({ "installed", "start" }));
        pressDisable();
        waitUntilIdle();
        QCOMPARE(services().calls, QStringList({ "installed", "start", "stop" }));
    }

    // The context is held back, so the panel is first built without knowing the mode.
    void theSelectorWaitsForTheContext()
    {
        f.reset();
        auto fake = std::make_shared<testing::FakeRemoteDevelopmentServices>();
        AnswerGate loaded;
        fake->scripts[QStringLiteral("context")].gate = &loaded;
        fake->context.mode = core::WorkspaceRuntimeMode::workspace;
        f = std::make_unique<RemoteSectionFixture>(fake);
        buildOneProject();
        // Until the context is there, this is no workspace.
        QVERIFY(panel() && panel()->selector());
        loaded.open();
        // The selector goes when the context arrives, without a rebuild by the window.
        QTRY_VERIFY(panel() && !panel()->selector());
    }

    // A cancel doesn't break off a start that is under way. The start runs to its end and is then
    // undone with a stop, without a refresh or a notice.
    void aCancelRightAfterTheStartStopsTheAgentQuietly()
    {
        AnswerGate started;
        services().scripts[QStringLiteral("start")].gate = &started;
        buildOneProject();
        pressStart();
        QTRY_COMPARE(started.waiting(), 1);
        loadingDialog()->closeButton()->click();
        // The dialog closes at once; the section stays busy until the end.
        QTRY_VERIFY(!loadingDialog());
        // Staying busy keeps the user from starting again while the undo is still to come.
        QVERIFY(f->state().isBusy());
        started.open();
        waitUntilIdle();
        QCOMPARE(services().calls, QStringList({ "installed", "start", "stop" }));
        QVERIFY(!services().serverRunning);
        QVERIFY(f->calls.isEmpty());
        QVERIFY(!f->hasNotice());
        QVERIFY(panel() && panel()->startButton()->isEnabled());
    }

    void aCancelAfterTheBackendMarkClearsItAgain()
    {
        services().access = Access::cloud;
        // Holds the last service call of switching on, so the cancel comes when the agent runs and
        // the mark is on its way.
        AnswerGate marked;
        services().scripts[QStringLiteral("mark")].gate = &marked;
        buildOneProject();
        pressStart();
        QTRY_COMPARE(marked.waiting(), 1);
        loadingDialog()->closeButton()->click();
        // The gate stays open from here on, so the mark that clears the flag passes without
        // waiting.
        marked.open();
        waitUntilIdle();
        // mid(4) leaves out the prerequisites and the three registration steps. The undo stops the
        // agent first, then loads the registration again and marks it as disabled.
        QCOMPARE(services().calls.mid(4),
            QStringList(
                { "start", "loadRegistration", "mark true org-1", "stop", "loadRegistration", "mark false org-1" }));
        QCOMPARE(services().backendEnabled, std::optional<bool>(false));
        QVERIFY(!services().serverRunning);
        QVERIFY(!f->hasNotice());
    }

    void aFailingStartIsUndone()
    {
        // The fake raises only after it has opened its server, as the agent does, so the failure
        // leaves a running server behind.
        services().scripts[QStringLiteral("start")].raise = [] { raiseState(QStringLiteral("Port 9400 ist belegt.")); };
        buildOneProject();
        pressStart();
        waitUntilIdle();
        // The stop is the undo; without it the server would go on running while the panel says
        // that remote development is off.
        QCOMPARE(services().calls, QStringList({ "installed", "start", "stop" }));
        QVERIFY(!services().serverRunning);
        QCOMPARE(
            f->takeNotice(), QStringLiteral("Remote-Entwicklung konnte nicht geändert werden: Port 9400 ist belegt."));
        QVERIFY(panel());
        QVERIFY(f->calls.isEmpty());
    }

    void aFailingMarkAfterTheStartStopsTheAgent()
    {
        services().access = Access::cloud;
        services().scripts[QStringLiteral("mark")].raise
            = [] { throw session::BackendRequestException(QStringLiteral("Computer nicht gefunden"), 404); };
        buildOneProject();
        pressStart();
        waitUntilIdle();
        // Only the stop follows: the mark never reached the backend, so no clearing mark is sent.
        QCOMPARE(services().calls.mid(4), QStringList({ "start", "loadRegistration", "mark true org-1", "stop" }));
        // A 404 from the mark is shown as the stale registration text instead of the backend's own
        // message, here behind the prefix.
        QCOMPARE(f->takeNotice(),
            QStringLiteral("Remote-Entwicklung konnte nicht geändert werden: ")
                + remote::DeveloperComputerService::staleRegistrationMessage);
    }

    // When switching off, the mark comes before the stop, and its failure is reported without
    // holding up the stop.
    void aFailingMarkWhenSwitchingOffStillStopsTheAgent()
    {
        services().access = Access::cloud;
        services().tunnel = TunnelState::connected;
        // Set by hand, because no registration has run in this test that could have stored one.
        services().storedRegistration = services().registration;
        services().scripts[QStringLiteral("mark")].raise
            = [] { throw session::BackendRequestException(QStringLiteral("Computer nicht gefunden"), 404); };
        buildRunning();
        pressDisable();
        waitUntilIdle();
        QCOMPARE(services().calls, QStringList({ "loadRegistration", "mark false org-1", "stop" }));
        QVERIFY(!services().serverRunning);
        // The formatted failure alone, without the prefix.
        QCOMPARE(f->takeNotice(), remote::DeveloperComputerService::staleRegistrationMessage);
        // One failure gives one notice; none is left waiting behind it.
        QVERIFY(!f->hasNotice());
        // The refresh is made in spite of the failed mark, since the agent did stop.
        QCOMPARE(f->calls, QStringList({ "refresh" }));
        QVERIFY(panel());
    }

    void aCancelWhileSwitchingOffKeepsAgentAndBackendAgreeing_data()
    {
        QTest::addColumn<bool>("markFails");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("running");
        // The backend reads disabled: the agent stops as well.
        QTest::newRow("marked") << false << QStringList({ "loadRegistration", "mark false org-1", "stop" }) << false;
        // The backend still reads enabled: the agent keeps running.
        QTest::newRow("mark failed") << true << QStringList({ "loadRegistration", "mark false org-1" }) << true;
    }
    // The mark decides what a cancel can still do: once the flag is cleared there is no way back,
    // so the stop follows. If clearing it failed, the operation ends there and the server keeps
    // running.
    void aCancelWhileSwitchingOffKeepsAgentAndBackendAgreeing()
    {
        QFETCH(bool, markFails);
        QFETCH(QStringList, calls);
        QFETCH(bool, running);
        services().access = Access::cloud;
        services().storedRegistration = services().registration;
        AnswerGate marked;
        services().scripts[QStringLiteral("mark")].gate = &marked;
        // A script waits at its gate first and raises afterwards, so the cancel is already in when
        // the failure arrives.
        if (markFails)
            services().scripts[QStringLiteral("mark")].raise
                = [] { throw session::BackendRequestException(QStringLiteral("Zeitüberschreitung"), 504); };
        buildRunning();
        pressDisable();
        QTRY_COMPARE(marked.waiting(), 1);
        loadingDialog()->closeButton()->click();
        marked.open();
        waitUntilIdle();
        QCOMPARE(services().calls, calls);
        QCOMPARE(services().serverRunning, running);
        QVERIFY(f->calls.isEmpty());
        // The failed mark isn't reported either, since the user had already cancelled.
        QVERIFY(!f->hasNotice());
    }

    void finishClosesItsOwnDialogOnly()
    {
        AnswerGate refreshed;
        f->refreshGate = &refreshed;
        buildOneProject();
        pressStart();
        // The refresh is the last step before the loading dialog closes, which leaves time to put
        // another dialog on top.
        QTRY_COMPARE(refreshed.waiting(), 1);
        // Something else opens a dialog above the loading dialog.
        auto* above = new ui::ModalDialog;
        above->open(f->navigator());
        QCOMPARE(f->openDialogs().size(), 2);
        refreshed.open();
        waitUntilIdle();
        // The loading dialog has to go although it isn't the topmost one; closing whatever lies on
        // top would hit the wrong dialog.
        QTRY_COMPARE(f->openDialogs(), QList<ui::ModalDialog*>({ above }));
        above->dismissWithoutResult();
    }

    // The state ends while the start is held, so the rest of the operation resumes without it and
    // must not touch it.
    void aSectionThatIsGoneLeavesTheDialogToTheUser()
    {
        AnswerGate started;
        services().scripts[QStringLiteral("start")].gate = &started;
        buildOneProject();
        pressStart();
        QTRY_COMPARE(started.waiting(), 1);
        // Turns null when the dialog is deleted, so the checks below can tell whether it still
        // exists.
        QPointer<ui::RemoteDevelopmentLoadingDialog> dialog = loadingDialog();
        f->dropState();
        started.open();
        // Nothing further is expected to happen, so there is no condition to poll and a fixed
        // pause has to do.
        QTest::qWait(50);
        // The services' calls ran to their end; the window's were not made.
        QCOMPARE(services().calls, QStringList({ "installed", "start" }));
        QVERIFY(f->calls.isEmpty());
        QVERIFY(dialog);
        // With the section gone nobody else closes the dialog, so its own button has to work
        // without the state.
        dialog->closeButton()->click();
        QTRY_VERIFY(!dialog);
    }

    void theNetworkAccessChangesOnlyWhenItMay_data()
    {
        QTest::addColumn<Access>("chosen");
        QTest::addColumn<bool>("serverRunning");
        QTest::addColumn<bool>("instanceRunning");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("another mode") << Access::cloud << false << false << QStringList({ "access cloud", "restart" });
        QTest::newRow("the same mode") << Access::localhost << false << false << QStringList();
        QTest::newRow("an instance runs") << Access::cloud << false << true << QStringList();
        QTest::newRow("the server runs") << Access::cloud << true << false << QStringList();
    }
    // The state is called directly, because a locked selector would swallow the click and hide
    // whether the state itself refuses.
    void theNetworkAccessChangesOnlyWhenItMay()
    {
        QFETCH(Access, chosen);
        QFETCH(bool, serverRunning);
        QFETCH(bool, instanceRunning);
        QFETCH(QStringList, calls);
        services().serverRunning = serverRunning;
        if (instanceRunning)
            services().instances = { services().instance(QStringLiteral("alpha"), true) };
        buildOneProject();
        testing::awaitTask(f->state().setNetworkAccess(chosen));
        // A change is stored first and the restart follows. Choosing the present mode does
        // neither, and nor does a choice while the server or an instance runs.
        QCOMPARE(services().calls, calls);
    }

    void theSelectorSetsTheAccess()
    {
        buildOneProject();
        QVERIFY(panel()->selector());
        QCOMPARE(panel()->selector()->options().size(), 3);
        // The third option, index 2, is the cloud, as the recorded "access cloud" shows.
        panel()->selector()->options().at(2)->click();
        QTRY_COMPARE(services().calls, QStringList({ "access cloud", "restart" }));
        QTRY_VERIFY(panel() && panel()->selector()->options().at(2)->isSelected());
        // A running instance locks it.
        services().setInstances({ services().instance(QStringLiteral("alpha"), true) });
        QTRY_VERIFY(panel() && isLocked(panel()));
    }

    void theStartPageOpensInTheLanguageOfTheTexts()
    {
        buildRunning();
        QVERIFY(card()->openButton()->isEnabled());
        card()->openButton()->click();
        // The language is the locale of the texts on show: with the locale "de" the URL would end
        // in "/?lang=de".
        QTRY_COMPARE(f->calls,
            QStringList({ QStringLiteral("open overview http://127.0.0.1:9400/?lang=%1 %2")
                              .arg(f->texts().localeName(), f->texts().local_remote_development_open_overview()) }));
    }

    // A notification renews what the present view shows but doesn't exchange the view. Otherwise
    // the section could change under the user when the agent starts from elsewhere.
    void aNotificationNeverSwitchesCardAndPanel()
    {
        buildOneProject();
        QVERIFY(panel());
        // The agent's server opens without the section's doing.
        services().serverRunning = true;
        services().setTunnel(TunnelState::connecting);
        QTest::qWait(20);
        QVERIFY(panel() && !card());
        // The next build reads the server's state again and therefore shows the card.
        f->rebuild();
        QVERIFY(card() && !panel());
    }

    void anUnreadableOverviewUrlStillShowsTheCard()
    {
        services().access = Access::cloud;
        services().tunnel = TunnelState::connected;
        // Not a valid URL: the host contains a blank, and the port lies above 65535, the highest
        // there is.
        services().overview = QStringLiteral("https://exa mple.test:99999/");
        services().domainLabelRaises = true;
        buildRunning();
        QCOMPARE(card()->status().title, f->texts().local_remote_development_active_title());
        // With the domain label raising, the card falls back to the overview text exactly as it
        // was given.
        QCOMPARE(card()->subtitleLabel()->text(), services().overview);
    }
};

CORVANE_TEST_MAIN(TestRemoteDevelopmentSwitching)
#include "tst_remote_development_switching.moc"
