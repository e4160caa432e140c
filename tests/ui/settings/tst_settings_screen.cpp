/*
 * Runs the settings page inside a fixture window and checks what a user would see after each
 * click. Before a test, the window, a fake homepage and the version check are rebuilt and a route
 * is registered that builds the page from those services. A test first prepares what the page
 * reads while loading (backend user, fake tools, stored statuses, preferences, build settings),
 * then opens the page and clicks its rows and menus. Results are read back from notices, open
 * dialogs, preferences, tool invocations and the browser's recorded addresses. Much of the work
 * finishes after the click returns, so checks poll for the expected state, and checks that nothing
 * happened wait a short fixed time first.
 */
#include "main_window_fixture.h"

#include "support/await_task.h"
#include "support/condition_wait.h"
#include "support/test_environment.h"

#include "fakes/http/answer_gate.h"
#include "fakes/http/fake_http_peer.h"

#include "core/app_platform.h"
#include "core/app_version_info.h"
#include "core/build_settings.h"
#include "core/service_registry.h"
#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "session/auth_session_service.h"
#include "ui/corvane_app.h"
#include "ui/dialogs/browser_page_confirm_dialog.h"
#include "ui/dialogs/organization_switcher_dialog.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/media_image.h"
#include "ui/kit/notice.h"
#include "ui/kit/notice_area.h"
#include "ui/kit/route_stack.h"
#include "ui/main_window_roles/app_routes.h"
#include "ui/settings/default_tool_dialog.h"
#include "ui/settings/default_tool_option_tile.h"
#include "ui/settings/initials_avatar.h"
#include "ui/settings/selected_organization_row.h"
#include "ui/settings/settings_action_row.h"
#include "ui/settings/settings_content.h"
#include "ui/settings/settings_menu_button.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/settings_user_card.h"
#include "ui/settings/user_initials.h"
#include "ui/widgets/version_check_result_dialog.h"
#include "update/app_update_service.h"
#include "update/app_version_check_service.h"
#include "workspace/launch/default_project_tool.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/service/workspace_root.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

using namespace corvane;
using namespace corvane::ui;
using testing::awaitTask;
using testing::MainWindowFixture;

namespace {

// Has no trailing slash: setFrontend() adds one for the build settings, and the link test adds
// "/", "/wiki" or "/settings" to get the address it expects.
const QString frontend = QStringLiteral("https://app.example.test");

// The two texts end up in different places: the name is what the default tool row shows ("VS
// Code"), the executable is what is stored as the preference ("code").
workspace::DeveloperToolStatus installedTool(const QString& name, const QString& executable)
{
    workspace::DeveloperToolStatus::Fields fields;
    fields.name = name;
    fields.executable = executable;
    fields.installed = true;
    return workspace::DeveloperToolStatus(fields);
}

// Waits for a dialog of the given type and returns the first match among the open ones, or null
// when the wait runs out. Callers that go on to use the result need it to be non-null.
template <typename Dialog> Dialog* openDialog(RouteStack* navigator)
{
    Dialog* found = nullptr;
    // The click that leads to a dialog can return before the dialog is open, so the list is read
    // afresh on each poll. The cast assigns and tests in one step: a dialog of another type sets
    // the pointer back to null, and the loop stops at the first one that fits.
    const bool open = corvane::testing::waitFor([&] {
        for (ModalDialog* dialog : navigator->openDialogs())
            if ((found = qobject_cast<Dialog*>(dialog)))
                return true;
        return false;
    });
    return open ? found : nullptr;
}

// Opens a menu and clicks its item.
bool clickMenuItem(SettingsMenuButton* menu, const QString& automationId)
{
    // A null menu, as for a row the page does not have, becomes a false result, so the caller's
    // QVERIFY fails instead of the test crashing.
    if (!menu)
        return false;
    // The popup is read only after this click, because menu() gives null while no popup is open.
    menu->button()->click();
    QFrame* popup = menu->menu();
    auto* item = popup ? popup->findChild<QAbstractButton*>(automationId) : nullptr;
    if (!item)
        return false;
    // True means that the item was found and clicked, not that its action is done. Callers still
    // have to wait for the effect.
    item->click();
    return true;
}

} // namespace

// The settings on their page ("/settings") against the real session on a
// fake backend, the real workspace service on fake tools, a fake homepage
// and a browser that records the pages it is asked to open.
class TestSettingsScreen : public QObject {
    Q_OBJECT
private:
    // start() drops this window before it replaces the two services below, since the window's
    // pages are built on the version check and its requests go to the fake homepage.
    std::unique_ptr<MainWindowFixture> f;
    std::unique_ptr<update::AppVersionCheckService> m_versionCheck;
    std::unique_ptr<testing::FakeHttpPeer> m_homepage;
    // Set by holdTheFolderProbe(), so releaseTheFolderProbe() makes sense only after it.
    QString m_releaseFile;

    workspace::DeveloperWorkspaceService& workspaceService() const { return f->workspaceService(); }
    // The content's services: the fixture's and the test's version check.
    SettingsContent::Services settingsServices() const
    {
        // Built anew for each page from whatever the members hold at that moment. It dereferences
        // the version check, so start() must have run.
        return SettingsContent::Services { f->session(), f->workspaceService(), *m_versionCheck, f->updates() };
    }
    RouteStack* navigator() const { return f->navigator(); }
    // Expected texts come from the app's own localizations, so the tests compare against the
    // wording the page uses and not against copied strings.
    const l10n::AppLocalizations& texts() const { return l10n::AppLocalizations::of(&f->app()); }

    // Points the app at the fake backend and homepage and, if given, at a web frontend. Both fakes
    // must exist already, because their base addresses are read here. With nullopt the frontend
    // stays as compiled.
    void setFrontend(const std::optional<QString>& url)
    {
        // Starting from the compiled settings, not from the current override, is what lets a
        // second call with nullopt undo the frontend that start() has set.
        core::BuildSettings settings = core::BuildSettings::compiled();
        settings.setApiBaseUrl(f->backend().baseUrl());
        settings.set(core::BuildSettings::homepageBaseUrl, m_homepage->baseUrl().toString() + QLatin1Char('/'));
        if (url)
            settings.set(core::BuildSettings::frontendUrl, *url + QLatin1Char('/'));
        // The override replaces the settings as a whole, so the backend and homepage addresses
        // have to be filled in again on each call, even when only the frontend changes.
        core::BuildSettings::overrideForTesting(settings);
    }

    // The canonical-path probe of the iCloud check waits for the release
    // file (the loading state stays on screen meanwhile).
    void holdTheFolderProbe()
    {
        // The file must not exist yet: the script below loops for as long as it is missing.
        m_releaseFile = f->tools().home() + QStringLiteral("/release-probe");
        f->tools()
            .addTool(QStringLiteral("/usr/bin/swift"))
            .runs(
                QStringLiteral("while [ ! -e '") + m_releaseFile + QStringLiteral("' ]; do sleep 0.05; done; exit 1"));
    }
    // Creating the file ends the script's loop at its next look, so callers still have to wait for
    // the loading to finish.
    void releaseTheFolderProbe() { f->tools().makeFile(m_releaseFile); }

    // Cursor and VS Code: on the search path and in the stored statuses.
    void storeLaunchers()
    {
        // Call this before the page opens, as the launchers are read during loading. The order of
        // the list matters to the dialog test, which expects Cursor as the first tile and as the
        // default, and VS Code as the second.
        f->tools().addTool(QStringLiteral("cursor"));
        f->tools().addTool(QStringLiteral("code"));
        awaitTask(workspaceService().persistToolStatuses({ installedTool(QStringLiteral("Git"), QStringLiteral("git")),
            installedTool(QStringLiteral("Cursor"), QStringLiteral("cursor")),
            installedTool(QStringLiteral("VS Code"), QStringLiteral("code")) }));
    }

    // Writes the preference directly and lets the service read it again. This is the way to get a
    // folder in iCloud Drive in place, since choosing one through the page is rejected.
    void storeWorkspaceRoot(const QString& path)
    {
        core::AppPlatform::preferences().setValue(workspace::WorkspaceRoot::preferenceKey, path);
        awaitTask(workspaceService().initialize());
    }

    // Signed in (or not), the settings page over a first screen.
    SettingsScreen* openSettings(bool signIn = true, bool waitForLoad = true)
    {
        // Returns null when the page is not a settings screen or when loading does not end in
        // time. With waitForLoad false the page comes back at once and may still be loading, which
        // the loading test relies on.
        if (signIn)
            f->signIn();
        // From here on the browser only records the pages.
        f->browser().setFollowLinks(false);
        // Puts the sign-in page at the bottom, so the stack holds two pages once the settings are
        // pushed. The logout test counts on that number.
        navigator()->pushReplacement(AppRoutes::signIn);
        // The push runs the factory registered in start(), so what the page is to find at load has
        // to be prepared before this point.
        auto* screen = qobject_cast<SettingsScreen*>(navigator()->push(AppRoutes::settings));
        if (screen && waitForLoad && !corvane::testing::waitFor([screen] { return !screen->content()->isLoading(); }))
            return nullptr;
        return screen;
    }

    // Gives an empty string when there is no notice area, no current notice or no text label, so
    // an empty result can be read as "nothing is shown".
    QString noticeText() const
    {
        Notice* notice = NoticeArea::root() ? NoticeArea::root()->currentNotice() : nullptr;
        auto* label = notice && notice->frame()
            ? notice->frame()->findChild<QLabel*>(QStringLiteral("corvane-notice-text"))
            : nullptr;
        return label ? label->text() : QString();
    }

    // Saves two pictures of the window, light first: "settings-loading" becomes
    // "settings-loading-light" and "settings-loading-dark". The light theme is set again at the
    // end so that the rest of the test is not run in the dark one.
    void screenshots(const QString& name)
    {
        for (const bool dark : { false, true }) {
            f->setDark(dark);
            f->saveScreenshot(name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
        }
        f->setDark(false);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Other tests depend on these values: the update row shows them joined as "1.8.2-57", the
        // build row shows "57", and the homepage's answer of version 1.8.2 with build 57 counts as
        // up to date.
        core::AppVersionInfo::initialize(QStringLiteral("1.8.2"), QStringLiteral("57"));
        NoticeArea::setTimeScale(0.2);
    }

    // Qt Test calls this before each test function and each data row. A test that needs another
    // desktop calls start() again, which replaces what was set up here.
    void init() { start(workspace::ProcessContext::Platform::macOs); }

    // The window whose workspace service runs the programs of that desktop.
    void start(workspace::ProcessContext::Platform platform)
    {
        // The old window has to go first. Without this line make_unique would build the new
        // fixture while the old one is still alive, and the two would overlap on process-wide
        // state such as the preferences and the notice area.
        f.reset();
        f = std::make_unique<MainWindowFixture>(MainWindowFixture::WorkspaceService::onFakeTools, platform);
        m_homepage = std::make_unique<testing::FakeHttpPeer>();
        // Comes after the fixture and the homepage are created, since it reads the addresses of
        // both.
        setFrontend(frontend);
        // The script that holds back the folder probe calls sleep between its looks at the release
        // file.
        f->tools().linkRealTools({ QStringLiteral("sleep"), QStringLiteral("which") });
        m_versionCheck = std::make_unique<update::AppVersionCheckService>(std::chrono::seconds(5));
        // The services are gathered when the page is pushed, not here, so the page gets the
        // objects that are current at that time.
        navigator()->setRoute(AppRoutes::settings, [this] { return new SettingsScreen(settingsServices()); });
        // Stored statuses without a launcher: the settings read them instead
        // of looking for each launcher.
        awaitTask(
            workspaceService().persistToolStatuses({ installedTool(QStringLiteral("Git"), QStringLiteral("git")) }));
    }

    // Also runs after a failed test. The window goes before the homepage, so nothing in the window
    // outlives the server it talks to. The version check stays until the next start() replaces it.
    void cleanup()
    {
        f.reset();
        m_homepage.reset();
    }

    // Initials come from the first two words, so "lena maria berger" gives LM and not LB. A single
    // word gives its first two characters, and a single character stays alone. A dot separates
    // words as a space does: "lena.berger" gives LB. In the last row Ä and Ö act as separators,
    // which leaves "nne" and "lz" and so NL.
    void initialsOfNamesAndAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two words") << "Lena Berger"
                                   << "LB";
        QTest::newRow("three words") << "lena maria berger"
                                     << "LM";
        QTest::newRow("one word") << "lena"
                                  << "LE";
        QTest::newRow("one character") << "x"
                                       << "X";
        QTest::newRow("an e-mail") << "lena.berger@example.test"
                                   << "LB";
        QTest::newRow("digits count") << "42 x"
                                      << "4X";
        // Text with nothing usable in it falls back to the fixed initials CV, so the avatar is not
        // left blank.
        QTest::newRow("no letters or digits") << "-"
                                              << "CV";
        QTest::newRow("no user") << "U"
                                 << "U";
        // Only ASCII letters and digits count.
        QTest::newRow("letters beyond ASCII split") << "Änne Ölz"
                                                    << "NL";
    }
    void initialsOfNamesAndAddresses()
    {
        QFETCH(QString, text);
        QTEST(initialsFromUser(text), "initials");
    }

    // Follows one page from its loading state to its loaded state, with the folder probe held back
    // so that the first state lasts long enough to be checked.
    void loadingThenLoadedWithTheUserOrganizationAndBlocks()
    {
        // Must come before the page opens. Otherwise loading could be over before the skeleton is
        // looked at.
        holdTheFolderProbe();
        // The markup in the name is deliberate: the label must show the tags as typed.
        f->backend().setUser(QJsonObject { { "id", "user-1" }, { "username", "dev" }, { "email", "dev@example.test" },
            { "name", "Dev <b>Example</b>" } });
        SettingsScreen* screen = openSettings(true, false);
        QVERIFY(screen);
        SettingsContent* content = screen->content();
        QVERIFY(content->isLoading());
        QVERIFY(content->loadingSkeleton());
        // The skeleton object is there at once but may become visible a little later, hence the
        // polling here and not in the line before.
        QTRY_VERIFY(content->loadingSkeleton()->isVisible());
        QVERIFY(!content->defaultToolRow());
        // The folder shows at once.
        QCOMPARE(content->workspaceRoot(), workspaceService().workspaceRoot());
        QCOMPARE(screen->title()->text(), texts().local_tab_settings());
        QVERIFY(screen->backButton()->isVisible());
        screenshots(QStringLiteral("settings-loading"));

        // The loading picture has to be taken before this, because from here on the skeleton can
        // vanish.
        releaseTheFolderProbe();
        QTRY_VERIFY(!content->isLoading());
        QVERIFY(!content->loadingSkeleton());
        // The user as plain text, the initials avatar.
        SettingsUserCard* user = content->userCard();
        QCOMPARE(user->nameLabel()->text(), QStringLiteral("Dev <b>Example</b>"));
        QCOMPARE(user->emailLabel()->text(), QStringLiteral("dev@example.test"));
        QVERIFY(user->showsInitials());
        // The organization with its project line.
        SelectedOrganizationRow* organization = content->organizationRow();
        QVERIFY(organization);
        QCOMPARE(organization->nameLabel()->text(), QStringLiteral("Alpha"));
        // The expected project line is worked out from the session's own organization, so it
        // follows the role and project count that the fake backend delivers.
        const session::UserOrganization alpha = *f->session().selectedOrganization();
        QCOMPARE(organization->projectLineLabel()->text(),
            l10n::LocalClientMessages::organizationProjectLine(texts(), alpha.role, int(alpha.projectCount)));
        // No launcher installed: no default tool row, only the folder.
        QVERIFY(content->installedLaunchTools().isEmpty());
        // Only Git was stored by start(), and Git does not count as a launcher, so the row is left
        // out altogether.
        QVERIFY(!content->defaultToolRow());
        QVERIFY(content->workspaceRootRow());
        QVERIFY(!content->iCloudWarning());
        QCOMPARE(content->updateRow()->subtitleLabel()->text(), texts().local_settings_app_version_label("1.8.2-57"));
        auto* build = content->findChild<SettingsActionRow*>(QStringLiteral("local-settings-about-build"));
        QCOMPARE(build->subtitleLabel()->text(), QStringLiteral("57"));
        auto* environment = content->findChild<SettingsActionRow*>(QStringLiteral("local-settings-about-environment"));
        QCOMPARE(environment->subtitleLabel()->text(), QStringLiteral("prod"));
    }

    void aFolderInICloudDriveIsWarnedAbout()
    {
        // Both the launchers and the folder are stored before the page opens, so the loaded
        // pictures show the default tool row together with the warning.
        storeLaunchers();
        storeWorkspaceRoot(f->tools().home() + QStringLiteral("/Library/Mobile Documents/com~apple~CloudDocs/corvane"));
        SettingsScreen* screen = openSettings();
        QVERIFY(screen);
        SettingsContent* content = screen->content();
        QVERIFY(content->workspaceRootInICloud());
        QVERIFY(content->iCloudWarning());
        QTRY_VERIFY(content->iCloudWarning()->isVisible());
        QCOMPARE(content->iCloudWarning()->accessibleName(), texts().local_icloud_workspace_current_warning());
        QVERIFY(content->defaultToolRow());
        screenshots(QStringLiteral("settings-loaded"));
        // The user menu's popup, on its own.
        for (const bool dark : { false, true }) {
            // The popup is opened anew for each theme, so that each picture is of a menu created
            // under that theme.
            f->setDark(dark);
            QFrame* popup = content->userCard()->menu()->openMenu();
            QVERIFY(findByAutomationId(popup, QStringLiteral("local-settings-logout")));
            // QPixmap::save does not create folders, so this check fails if "screenshots" is
            // missing from the working directory.
            QVERIFY(popup->grab().save(QStringLiteral("screenshots/settings-user-menu-")
                + (dark ? QStringLiteral("dark") : QStringLiteral("light")) + QStringLiteral(".png")));
            popup->close();
            // Waits until the old popup is gone. Otherwise the next round could meet the menu of
            // the previous theme.
            QTRY_VERIFY(!content->userCard()->menu()->menu());
        }
        f->setDark(false);
        // The application and About blocks at the end.
        auto* scroll = screen->findChild<QScrollArea*>();
        // The lower blocks lie outside the first view, so the page is scrolled to its end before
        // the second pair of pictures.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        screenshots(QStringLiteral("settings-loaded-end"));
    }

    void withoutUserTheCardSaysSo()
    {
        SettingsScreen* screen = openSettings(false);
        QVERIFY(screen);
        SettingsUserCard* user = screen->content()->userCard();
        QCOMPARE(user->nameLabel()->text(), texts().local_settings_not_signed_in());
        // isHidden() tells that the label itself was hidden, whereas a check for not visible would
        // also pass if only a parent were not shown.
        QVERIFY(user->emailLabel()->isHidden());
        // Checked on its own first: QVERIFY leaves the test on failure, so the lookup below does
        // not dereference null.
        QVERIFY(screen->content()->findChild<QWidget*>(QStringLiteral("local-settings-initials-avatar")));
        QCOMPARE(
            screen->content()->findChild<QWidget*>(QStringLiteral("local-settings-initials-avatar"))->accessibleName(),
            QStringLiteral("U"));
        QVERIFY(!screen->content()->organizationRow());
    }

    void anAvatarThatCannotBeLoadedShowsTheInitials()
    {
        // The backend answers 404 for the picture.
        f->backend().setUser(QJsonObject { { "id", "user-1" }, { "username", "dev" }, { "email", "dev@example.test" },
            { "name", "Dev Example" }, { "avatarUrl", "/media/avatar.png" } });
        SettingsScreen* screen = openSettings();
        SettingsUserCard* user = screen->content()->userCard();
        // Loading the page does not wait for the picture. At this point the avatar is still the
        // picture widget, and the initials take over only after the request has failed.
        QVERIFY(!qobject_cast<InitialsAvatar*>(user->avatar()));
        QTRY_VERIFY(user->showsInitials());
        // Exactly one request: after the 404 the picture is not asked for again.
        QCOMPARE(f->backend().peer().requests("GET", QStringLiteral("/media/avatar.png")).size(), 1);
    }

    // Passes its own logout, organization and folder callbacks to the content and counts their
    // calls, to show that they run in place of the built-in actions.
    void theHostsActionsReplaceTheContentsOwn()
    {
        // As the main window passes them.
        int logouts = 0;
        int switches = 0;
        int rootChanges = 0;
        // The folder chooser answers at once with a folder under the fake home, so the edit goes
        // through and the folder callback is reached.
        f->tools().addTool(QStringLiteral("osascript")).answers(0, f->tools().home().toUtf8() + "/projects\n");
        navigator()->setRoute(QStringLiteral("/hosted"), [&] {
            return new SettingsContent(
                settingsServices(),
                [&logouts]() -> QCoro::Task<> {
                    ++logouts;
                    co_return;
                },
                [&switches]() -> QCoro::Task<> {
                    ++switches;
                    co_return;
                },
                [&rootChanges] { ++rootChanges; });
        });
        f->signIn();
        auto* content = qobject_cast<SettingsContent*>(navigator()->pushReplacement(QStringLiteral("/hosted")));
        // The content is pushed directly here, without openSettings(), so the wait for loading has
        // to be repeated.
        QTRY_VERIFY(!content->isLoading());
        content->organizationRow()->click();
        QTRY_COMPARE(switches, 1);
        QVERIFY(clickMenuItem(content->workspaceRootMenu(), QStringLiteral("local-settings-edit-workspace-root")));
        QTRY_COMPARE(rootChanges, 1);
        QVERIFY(clickMenuItem(content->userCard()->menu(), QStringLiteral("local-settings-logout")));
        QTRY_COMPARE(logouts, 1);
        // Gives a built-in action that was wrongly started as well some time to show itself. No
        // dialog means that the organization switcher stayed shut, and the session still being
        // signed in means that only the callback handled the logout.
        QTest::qWait(20);
        QVERIFY(navigator()->openDialogs().isEmpty());
        QVERIFY(f->session().isSignedIn());
    }

    // Goes through the dialog three times on one page: saving the same tool, saving another one,
    // and cancelling. Each round starts from the state that the one before has left.
    void theDefaultToolDialogChoosesAmongInstalledLaunchers()
    {
        storeLaunchers();
        SettingsScreen* screen = openSettings();
        SettingsContent* content = screen->content();
        QCOMPARE(content->installedLaunchTools().size(), 2);
        // Reconciled: the first installed launcher became the default.
        QCOMPARE(content->defaultToolExecutable(), QStringLiteral("cursor"));
        QCOMPARE(content->defaultToolRow()->subtitleLabel()->text(), QStringLiteral("Cursor"));
        QVERIFY(content->defaultToolRow()->icon());

        // Save with the same tool stores nothing new.
        core::AppPlatform::preferences().remove(workspace::DefaultProjectTool::preferenceKey);
        // With the preference just removed, the page still holds "cursor" from loading. Any write
        // caused by saving the unchanged tool would therefore show up as a value in the empty
        // preference.
        QVERIFY(clickMenuItem(content->defaultToolMenu(), QStringLiteral("local-settings-select-default-tool")));
        auto* dialog = openDialog<DefaultToolDialog>(navigator());
        QVERIFY(dialog);
        QVERIFY(dialog->surface()->width() <= DefaultToolDialog::maximumWidth);
        QCOMPARE(dialog->tiles().size(), 2);
        QVERIFY(dialog->tiles().at(0)->isSelected());
        QCOMPARE(dialog->tiles().at(0)->pillText(), texts().corvane_member_status_active());
        QCOMPARE(dialog->tiles().at(1)->pillText(), texts().local_settings_select_default_tool());
        screenshots(QStringLiteral("settings-default-tool-dialog"));
        dialog->saveButton()->click();
        QTRY_VERIFY(navigator()->openDialogs().isEmpty());
        // A write that came late would slip past a check made right after the dialog closed, so a
        // short pause comes first.
        QTest::qWait(20);
        QVERIFY(!core::AppPlatform::preferences().value(workspace::DefaultProjectTool::preferenceKey));

        // Another tool: stored, and the row follows.
        QVERIFY(clickMenuItem(content->defaultToolMenu(), QStringLiteral("local-settings-select-default-tool")));
        dialog = openDialog<DefaultToolDialog>(navigator());
        dialog->tiles().at(1)->click();
        QVERIFY(dialog->tiles().at(1)->isSelected());
        QVERIFY(!dialog->tiles().at(0)->isSelected());
        // The selection value moves to 1.0 gradually, while isSelected() has already changed right
        // after the click.
        QTRY_COMPARE(dialog->tiles().at(1)->selection(), 1.0);
        dialog->saveButton()->click();
        // Saving goes on after the dialog's button was clicked. Once the page reports the new
        // tool, the preference and the row can be compared directly.
        QTRY_COMPARE(content->defaultToolExecutable(), QStringLiteral("code"));
        QCOMPARE(core::AppPlatform::preferences().value(workspace::DefaultProjectTool::preferenceKey),
            QStringLiteral("code"));
        QCOMPARE(content->defaultToolRow()->subtitleLabel()->text(), QStringLiteral("VS Code"));

        // Cancel changes nothing.
        QVERIFY(clickMenuItem(content->defaultToolMenu(), QStringLiteral("local-settings-select-default-tool")));
        dialog = openDialog<DefaultToolDialog>(navigator());
        // The click changes the choice within the dialog only. Cancelling must drop it, so "code"
        // stays the default.
        dialog->tiles().at(0)->click();
        dialog->cancelButton()->click();
        QTRY_VERIFY(navigator()->openDialogs().isEmpty());
        QTest::qWait(20);
        QCOMPARE(content->defaultToolExecutable(), QStringLiteral("code"));
    }

    void theFolderCanBeCopiedAndOpened()
    {
        SettingsScreen* screen = openSettings();
        SettingsContent* content = screen->content();
        QVERIFY(clickMenuItem(content->workspaceRootMenu(), QStringLiteral("local-settings-copy-workspace-root")));
        // Waiting for the notice first makes sure that the copy is done before the clipboard is
        // read.
        QTRY_COMPARE(noticeText(), texts().local_settings_workspace_root_copied());
        QCOMPARE(QGuiApplication::clipboard()->text(), content->workspaceRoot());

        // The file manager refuses: the notice says so; the folder was made.
        f->tools().addTool(QStringLiteral("open")).answers(1);
        // Takes the copy notice away, so that the text read next belongs to the attempt to open
        // the folder.
        NoticeArea::root()->hideCurrent();
        QVERIFY(clickMenuItem(content->workspaceRootMenu(), QStringLiteral("local-settings-open-workspace-root")));
        QTRY_COMPARE(
            noticeText(), l10n::LocalClientMessages::workspaceRootOpenFailureMessage(texts(), core::Platform::macOs));
        // The "--" ends the options, so a folder whose name starts with a dash is still taken as a
        // path.
        QCOMPARE(f->tools().invocations(QStringLiteral("open")).last().arguments,
            (QStringList { QStringLiteral("--"), content->workspaceRoot() }));
        QVERIFY(QFileInfo(content->workspaceRoot()).isDir());
    }

    // The folder row pictures and names the file manager of the workspace's
    // desktop: the Finder on macOS only.
    void theFolderRowShowsTheDesktopsFileManager_data()
    {
        QTest::addColumn<bool>("macOs");
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QString>("screenshot");
        // An empty screenshot name means that no pictures are taken. Only the Linux row saves
        // them.
        QTest::newRow("macOS") << true << "assets/tech-icons/finder.png" << QString();
        QTest::newRow("Linux") << false << "assets/tech-icons/file-manager.png"
                               << "settings-folder-linux";
    }
    void theFolderRowShowsTheDesktopsFileManager()
    {
        QFETCH(bool, macOs);
        QFETCH(QString, asset);
        QFETCH(QString, screenshot);
        // Replaces the macOS window that init() has made, so it has to run before the page opens.
        start(macOs ? workspace::ProcessContext::Platform::macOs : workspace::ProcessContext::Platform::otherUnix);
        SettingsScreen* screen = openSettings();
        QVERIFY(screen);
        SettingsContent* content = screen->content();
        auto* icon = qobject_cast<MediaImage*>(content->workspaceRootRow()->icon());
        QVERIFY(icon);
        QCOMPARE(icon->source(), asset);
        // The source alone is only a path. Waiting for the load and ruling out the fallback shows
        // that the picture really exists.
        QTRY_VERIFY(icon->isLoaded());
        QVERIFY(!icon->showsFallback());

        SettingsMenuButton* menu = content->workspaceRootMenu();
        menu->button()->click();
        auto* open = menu->menu()->findChild<QAbstractButton*>(QStringLiteral("local-settings-open-workspace-root"));
        QVERIFY(open);
        QCOMPARE(
            open->text(), macOs ? texts().local_shell_open_in_finder() : texts().local_shell_open_in_file_manager());
        // The menu was opened just to read the item's text, so it is closed again without choosing
        // anything and stays out of the pictures.
        menu->menu()->hide();
        if (!screenshot.isEmpty())
            screenshots(screenshot);
    }

    // Each row pairs the chooser's answer with the outcome expected from it. The picked part is
    // appended to the fake home, so "/projects/new-root" becomes a folder inside it.
    void editingTheFolder_data()
    {
        QTest::addColumn<QString>("picked"); // "<cancel>": the chooser was cancelled
        QTest::addColumn<bool>("gitFails");
        QTest::addColumn<QString>("notice"); // "updated", "rejected", "error" or empty
        QTest::newRow("a local folder") << "/projects/new-root" << false << "updated";
        QTest::newRow("a folder in iCloud Drive")
            << "/Library/Mobile Documents/com~apple~CloudDocs/work" << false << "rejected";
        QTest::newRow("the chooser cancelled") << "<cancel>" << false << QString();
        // Same folder as in the first row, but git exits with an error, so the failure comes from
        // storing the folder and not from choosing it.
        QTest::newRow("storing it fails") << "/projects/new-root" << true << "error";
    }
    void editingTheFolder()
    {
        QFETCH(QString, picked);
        QFETCH(bool, gitFails);
        QFETCH(QString, notice);
        const QString path = f->tools().home() + picked;
        // A cancelled chooser looks like a failed program: exit code 1 with the text for error
        // -128. The page has to tell this from a real error and stay silent. A picked path arrives
        // with a newline at its end, which must not become part of the stored folder.
        if (picked == QLatin1String("<cancel>"))
            f->tools().addTool(QStringLiteral("osascript")).answers(1, {}, "execution error: User canceled. (-128)\n");
        else
            f->tools().addTool(QStringLiteral("osascript")).answers(0, path.toUtf8() + "\n");
        // Put in place before the page opens, so the failing git is the one found when the folder
        // is stored.
        if (gitFails)
            f->tools().addTool(QStringLiteral("git")).answers(255, {}, "error: could not lock config file\n");
        SettingsScreen* screen = openSettings();
        SettingsContent* content = screen->content();
        const QString before = content->workspaceRoot();
        QVERIFY(clickMenuItem(content->workspaceRootMenu(), QStringLiteral("local-settings-edit-workspace-root")));
        // The chooser is started after the click returns, so its arguments can be read only once
        // the invocation has been recorded.
        QTRY_VERIFY(!f->tools().invocations(QStringLiteral("osascript")).isEmpty());
        // The chooser's prompt and start folder.
        const QStringList arguments = f->tools().invocations(QStringLiteral("osascript")).first().arguments;
        // The last argument is the script itself. It has to hold both the translated prompt and
        // the current folder, where the chooser starts.
        QVERIFY(arguments.last().contains(texts().local_settings_workspace_root_picker_prompt()));
        QVERIFY(arguments.last().contains(before));

        if (notice == QLatin1String("updated")) {
            // The notice marks the end of storing, so the folder and its row are compared only
            // after it has appeared.
            QTRY_COMPARE(noticeText(), texts().local_settings_workspace_root_updated());
            QCOMPARE(content->workspaceRoot(), path);
            QCOMPARE(content->workspaceRootRow()->subtitleLabel()->text(), path);
        } else if (notice == QLatin1String("rejected")) {
            QTRY_COMPARE(noticeText(), texts().local_icloud_workspace_picker_rejected());
            QCOMPARE(content->workspaceRoot(), before);
        } else if (notice == QLatin1String("error")) {
            // The row does not spin for good: the error is told.
            QTRY_VERIFY(!noticeText().isEmpty());
            QVERIFY(!content->isSavingWorkspaceRoot());
            QVERIFY(content->workspaceRootMenu());
        } else {
            // There is no event to wait for when nothing should happen, so a fixed pause gives an
            // unwanted notice the time to appear.
            QTest::qWait(50);
            QVERIFY(noticeText().isEmpty());
            QCOMPARE(content->workspaceRoot(), before);
        }
        // Holds for each of the four outcomes: whatever the chooser or git did, the page must not
        // stay in its saving state.
        QVERIFY(!content->isSavingWorkspaceRoot());
    }

    void linksOpenInTheBrowser()
    {
        SettingsScreen* screen = openSettings();
        SettingsContent* content = screen->content();
        // Past the sign-in's pages.
        const qsizetype before = f->browser().openedUrls().size();
        content->webPanelRow()->click();
        content->wikiRow()->click();
        // The count is awaited before the list is indexed. The two addresses are then expected in
        // the order of the clicks.
        QTRY_COMPARE(f->browser().openedUrls().size(), before + 2);
        QCOMPARE(f->browser().openedUrls().at(before), QUrl(frontend + QStringLiteral("/")));
        QCOMPARE(f->browser().openedUrls().at(before + 1), QUrl(frontend + QStringLiteral("/wiki")));

        // Edit asks first; only Open goes on.
        QVERIFY(clickMenuItem(content->userCard()->menu(), QStringLiteral("local-settings-edit-user")));
        auto* confirm = openDialog<BrowserPageConfirmDialog>(navigator());
        QVERIFY(confirm);
        // Nothing may be opened by this. The count further down proves it: two links and one
        // confirmed page make before + 3, and a page opened on cancel would make it one more.
        confirm->cancelButton()->click();
        QTRY_VERIFY(navigator()->openDialogs().isEmpty());
        QVERIFY(clickMenuItem(content->userCard()->menu(), QStringLiteral("local-settings-edit-user")));
        confirm = openDialog<BrowserPageConfirmDialog>(navigator());
        confirm->openButton()->click();
        QTRY_COMPARE(f->browser().openedUrls().size(), before + 3);
        QCOMPARE(f->browser().openedUrls().last(), QUrl(frontend + QStringLiteral("/settings")));

        // Without a browser each says it could not open its page.
        f->browser().setAvailable(false);
        // The wiki row worked earlier in this test, so the notice is due to the browser being gone
        // and not to the address.
        content->wikiRow()->click();
        QTRY_COMPARE(noticeText(), texts().local_settings_wiki_open_failed());
    }

    void withoutAWebFrontendTheSettingsStillShow()
    {
        // Takes back the frontend that start() has set, and does so before the page is built.
        setFrontend(std::nullopt);
        SettingsScreen* screen = openSettings();
        QVERIFY(screen);
        const qsizetype before = f->browser().openedUrls().size();
        screen->content()->webPanelRow()->click();
        QTRY_COMPARE(noticeText(), texts().local_settings_web_panel_open_failed());
        // The notice came without the browser being asked to open anything.
        QCOMPARE(f->browser().openedUrls().size(), before);
    }

    // Holds back the homepage's answer so that the check is certainly still running while a second
    // one is tried, first by a click and then by a direct call.
    void oneUpdateCheckAtATime()
    {
        // The handler keeps a QPointer, which turns null when the gate is deleted. A request that
        // comes after that is answered without waiting.
        QPointer<testing::AnswerGate> gate = new testing::AnswerGate(m_homepage.get());
        m_homepage->route("GET", QStringLiteral("/local-client-version.json"),
            [gate](net::HttpRequest) -> QCoro::Task<net::HttpResponse> {
                if (gate)
                    co_await gate->wait();
                // The same version and build that initTestCase() has set, so the result must say
                // that no update is available.
                co_return net::HttpResponse { 200, { { "Content-Type", "application/json" } },
                    "{\"version\": \"1.8.2\", \"build\": 57, \"assets\": []}" };
            });
        SettingsScreen* screen = openSettings();
        SettingsContent* content = screen->content();
        QVERIFY(content->updateRow()->isTappable());
        content->updateRow()->click();
        // One waiting request shows that the first check has reached the homepage, so the row's
        // state can be examined without a race.
        QTRY_COMPARE(gate->waiting(), 1);
        QVERIFY(content->isCheckingForUpdates());
        QVERIFY(!content->updateRow()->isTappable());
        content->updateRow()->click();
        // The gate is still shut here, so this call has to return on its own and not wait for the
        // running check. That neither attempt sent a request is confirmed by the count of 1 below.
        awaitTask(content->checkForUpdates());
        gate->open();
        // Up to date: the dialog in that form; the row comes back once it closed.
        auto* dialog = openDialog<VersionCheckResultDialog>(navigator());
        QVERIFY(dialog);
        QVERIFY(!dialog->result().updateAvailable);
        QCOMPARE(m_homepage->requestCount(), 1);
        // The check counts as running until its dialog is closed, which keeps the row from
        // starting another one behind the dialog.
        QVERIFY(content->isCheckingForUpdates());
        dialog->closeButton()->click();
        QTRY_VERIFY(!content->isCheckingForUpdates());
        QVERIFY(content->updateRow()->isTappable());

        // A failed check says so.
        m_homepage->reply("GET", QStringLiteral("/local-client-version.json"), net::HttpResponse { 404, {}, {} });
        content->updateRow()->click();
        QTRY_COMPARE(noticeText(), texts().local_version_check_failed());
        QTRY_VERIFY(!content->isCheckingForUpdates());
    }

    void theOrganizationRowOpensTheSwitcher()
    {
        SettingsScreen* screen = openSettings();
        SettingsContent* content = screen->content();
        content->organizationRow()->click();
        auto* dialog = openDialog<OrganizationSwitcherDialog>(navigator());
        QVERIFY(dialog);
        QCOMPARE(dialog->shownOrganizationIds(), (QStringList { "org-a", "org-b" }));
        // Row widgets may be present without being visible, and the loop does not stop at a match.
        // The flag makes sure that only one visible "Beta" row is clicked.
        bool clicked = false;
        for (TileButton* row : dialog->findChildren<TileButton*>())
            if (row->accessibleName() == QLatin1String("Beta") && row->isVisible() && !clicked) {
                row->click();
                clicked = true;
            }
        QVERIFY(clicked);
        QTRY_COMPARE(f->session().selectedOrganizationId(), QStringLiteral("org-b"));
        // The row is fetched again on each try, so this also holds if the page replaces its row
        // widget when the organization changes.
        QTRY_COMPARE(content->organizationRow()->nameLabel()->text(), QStringLiteral("Beta"));
        // The content kept its state through the session's changes.
        QVERIFY(!content->isLoading());
    }

    void logoutLeavesOnlyTheSignInScreen()
    {
        SettingsScreen* screen = openSettings();
        // The sign-in page at the bottom and the settings above it, as openSettings() has stacked
        // them.
        QCOMPARE(navigator()->pageCount(), 2);
        QVERIFY(clickMenuItem(screen->content()->userCard()->menu(), QStringLiteral("local-settings-logout")));
        QTRY_VERIFY(!f->session().isSignedIn());
        QTRY_COMPARE(navigator()->currentRouteName(), AppRoutes::signIn);
        // One page left means that the settings were removed, not just covered, so there is no way
        // back to them after the logout.
        QCOMPARE(navigator()->pageCount(), 1);
    }
};

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
CORVANE_TEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
