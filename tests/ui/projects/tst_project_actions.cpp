// What the main window does with a project: open it in a launcher (on the
// real workspace service with fake editors and osascript), its details
// dialog, Terminal, the file manager and the clipboard.

#include "projects_world.h"

#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/async.h"
#include "core/host_platform.h"
#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "ui/kit/automation_id.h"
#include "ui/main_window/main_scaffold_state.h"
#include "ui/main_window_roles/desktop_section.h"
#include "ui/main_window_roles/section_selection.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"
#include "ui/projects/project_action_button.h"
#include "ui/projects/project_actions.h"
#include "ui/projects/project_details_dialog.h"
#include "ui/projects/project_overview_grid.h"
#include "ui/projects/projects_tab.h"
#include "ui/tools/asset_or_icon.h"
#include "workspace/launch/default_project_tool.h"
#include "workspace/service/developer_workspace_service.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace corvane;
using corvane::testing::ProjectsWorld;
using ui::MissingDevToolsDialogResult;
using workspace::WorkspaceProject;

namespace {

using Answer = std::optional<MissingDevToolsDialogResult>;

// Has to match the layout of makeProjectOnDisk for the slug "alpha-one".
QString alphaOnePath(const ProjectsWorld& world)
{
    return world.workspaceRoot() + QStringLiteral("/alpha/alpha-one");
}

// Gives null both for an unknown id and for a widget of another type, so a caller that expects the
// button can use the result directly, while a check for absence compares it with nullptr.
ui::ProjectActionButton* actionButton(QWidget* dialog, const QString& id)
{
    return qobject_cast<ui::ProjectActionButton*>(ui::findByAutomationId(dialog, id));
}

// A tool that is not installed but carries the update mark. The fields are copied, changed and
// made into a new status; the mark is the text "true", not a bool.
workspace::DeveloperToolStatus withUpdate(const QString& executable)
{
    workspace::DeveloperToolStatus::Fields fields = ProjectsWorld::tool(executable, false).fields();
    fields.metadata.insert(workspace::DeveloperToolStatus::cvUpdateKey, QStringLiteral("true"));
    return workspace::DeveloperToolStatus(fields);
}

} // namespace

// Slots that need a window build their own ProjectsWorld, so opened projects, notices and recorded
// calls do not pass from one test or data row to the next. Clicks start asynchronous work, so
// results are mostly polled with QTRY macros, while a check that nothing happens waits a fixed
// time first.
class TestProjectActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void launcherToolMissing_data()
    {
        QTest::addColumn<QList<workspace::DeveloperToolStatus>>("tools");
        QTest::addColumn<bool>("missing");
        // The tool asked about is "code" in each row. A list with only "git" counts as missing,
        // just like a "code" entry that is not installed; the update mark turns the latter into
        // not missing.
        QTest::newRow("no status") << QList<workspace::DeveloperToolStatus> { ProjectsWorld::tool("git") } << true;
        QTest::newRow("installed") << QList<workspace::DeveloperToolStatus> { ProjectsWorld::tool("code") } << false;
        QTest::newRow("not installed") << QList<workspace::DeveloperToolStatus> { ProjectsWorld::tool("code", false) }
                                       << true;
        QTest::newRow("not installed with an update")
            << QList<workspace::DeveloperToolStatus> { withUpdate("code") } << false;
    }
    void launcherToolMissing()
    {
        QFETCH(QList<workspace::DeveloperToolStatus>, tools);
        QFETCH(bool, missing);
        // The project list stays empty because only the tool statuses decide the result.
        const workspace::DeveloperWorkspaceSnapshot snapshot(QStringLiteral("/work"), tools, {});
        QCOMPARE(ui::ProjectActions::launcherToolMissing(snapshot, QStringLiteral("code")), missing);
    }

    // The card's Open button with the default tool "claude": Claude Code
    // CLI in Terminal. A failed start names it and keeps the grouping; a
    // started one moves the project to "Today".
    void defaultToolClaudeOpensClaudeCodeCli()
    {
        ProjectsWorld world(ProjectsWorld::Workspace::real);
        // Stored before openProjects, which loads the default launcher; a later write to the
        // preferences would come after that load.
        world.preferences.setValue(workspace::DefaultProjectTool::preferenceKey, QStringLiteral("claude"));
        // A status and a program are separate things here: this fills the tool cache, which keeps
        // the missing-tools dialog away, while addTool puts the executable into the kit. The last
        // check of the test relies on the status.
        world.useTools({ ProjectsWorld::tool("git"), ProjectsWorld::tool("cursor"), ProjectsWorld::tool("claude") });
        world.kit.addTool(QStringLiteral("claude"));
        // Exit code 1 stands for a failed start. The reference is kept so the same fake can be
        // switched to success later on.
        testing::FakeTool& osascript = world.kit.addTool(QStringLiteral("/usr/bin/osascript")).answers(1);
        world.makeProjectOnDisk(QStringLiteral("alpha-one"));
        QVERIFY(world.openProjects());
        QCOMPARE(world.tab()->grid()->headingOf(0), world.texts().local_date_not_opened_yet());

        QVERIFY(world.press(QStringLiteral("local-project-alpha-one-open")));
        QTRY_COMPARE(world.noticeText(), world.texts().local_snackbar_open_failed(QStringLiteral("Claude Code CLI")));
        // The call is already recorded once the failure notice shows, so first() is valid here.
        // The script is the second of the two arguments and has to hold both the command and the
        // project path.
        const QStringList arguments = osascript.invocations().first().arguments;
        QCOMPARE(arguments.size(), 2);
        QVERIFY(arguments.at(1).startsWith(QStringLiteral("tell application \"Terminal\" to do script")));
        QVERIFY(arguments.at(1).contains(QStringLiteral("claude")));
        QVERIFY(arguments.at(1).contains(alphaOnePath(world)));
        // A wrong move to "Today" could come late. Comparing at once would pass before it had a
        // chance to appear, so the test gives it 50 ms.
        QTest::qWait(50);
        QCOMPARE(world.tab()->grid()->headingOf(0), world.texts().local_date_not_opened_yet());

        osascript.answers(0);
        QVERIFY(world.press(QStringLiteral("local-project-alpha-one-open")));
        // Counts both presses: the failed one and this one.
        QTRY_COMPARE(osascript.invocations().size(), 2);
        QTRY_COMPARE(world.tab()->grid()->headingOf(0), world.texts().local_date_today());
        QVERIFY(world.missingToolsRequests.isEmpty());
    }

    // The card's Open button opens the launcher whose icon the card shows:
    // the default as it was when the tab was built, not one stored since.
    void theOpenButtonOpensTheLauncherTheCardShows()
    {
        ProjectsWorld world(ProjectsWorld::Workspace::real);
        world.preferences.setValue(workspace::DefaultProjectTool::preferenceKey, QStringLiteral("claude"));
        world.useTools({ ProjectsWorld::tool("git"), ProjectsWorld::tool("cursor"), ProjectsWorld::tool("claude") });
        world.kit.addTool(QStringLiteral("claude"));
        world.kit.addTool(QStringLiteral("cursor"));
        // The start is made to fail on purpose, because the failure notice names the launcher and
        // so shows which one the button chose. Claude and Cursor both have a status and a program,
        // so neither is ruled out beforehand.
        testing::FakeTool& osascript = world.kit.addTool(QStringLiteral("/usr/bin/osascript")).answers(1);
        world.makeProjectOnDisk(QStringLiteral("alpha-one"));
        QVERIFY(world.openProjects());
        // Changes the default after the tab is built. The comparison below proves the new value
        // was stored; without it the test could pass simply because nothing had changed.
        testing::awaitTask(world.workspace->setDefaultProjectToolExecutable(QStringLiteral("cursor")));
        QCOMPARE(world.workspace->defaultProjectToolExecutable(), std::optional<QString>(QStringLiteral("cursor")));

        QVERIFY(world.press(QStringLiteral("local-project-alpha-one-open")));
        QTRY_COMPARE(world.noticeText(), world.texts().local_snackbar_open_failed(QStringLiteral("Claude Code CLI")));
        QCOMPARE(osascript.invocations().size(), 1);
        QVERIFY(osascript.invocations().first().arguments.at(1).contains(QStringLiteral("claude")));
    }

    // A launcher whose tool the snapshot does not list asks first, with its
    // name; each answer does what it says.
    void aLauncherWithoutStatusAsks_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("launched");
        QTest::addColumn<ui::DesktopSection>("section");
        // The answers are "proceed", "open dev setup" and no value at all, which is a dialog
        // closed without a choice. Only the first may start the editor, and only the second may
        // leave the projects section.
        QTest::newRow("open anyway") << Answer(MissingDevToolsDialogResult::proceedAnyway) << true
                                     << ui::DesktopSection::projects;
        QTest::newRow("dev setup") << Answer(MissingDevToolsDialogResult::openDevSetup) << false
                                   << ui::DesktopSection::devSetup;
        QTest::newRow("closed") << Answer() << false << ui::DesktopSection::projects;
    }
    void aLauncherWithoutStatusAsks()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, launched);
        QFETCH(ui::DesktopSection, section);
        ProjectsWorld world(ProjectsWorld::Workspace::real);
        // The program exists but has no status, since the world's starting tool list names only
        // git and cursor. That is what makes the launcher ask.
        testing::FakeTool& code = world.kit.addTool(QStringLiteral("/usr/local/bin/code"));
        world.makeProjectOnDisk(QStringLiteral("alpha-one"));
        world.missingToolsAnswer = answer;
        QVERIFY(world.openProjects());

        QVERIFY(world.press(QStringLiteral("local-project-alpha-one-details")));
        QVERIFY(world.f.openDialog<ui::ProjectDetailsDialog>());
        QVERIFY(world.press(QStringLiteral("local-project-tool-code")));
        QTRY_COMPARE(world.missingToolsRequests.size(), 1);
        const ui::MissingDevToolsRequest& request = world.missingToolsRequests.first();
        // The list of tools is empty and the launcher comes as a label instead, so the request
        // tells a launch apart from a clone that lacks tools.
        QVERIFY(request.tools.isEmpty());
        QCOMPARE(request.launchToolLabel, std::optional<QString>(QStringLiteral("VS Code")));
        QVERIFY(request.allowProceedAnyway);
        QVERIFY(!request.forClone);

        if (launched) {
            // After "open anyway" the editor runs once with the project folder as its last
            // argument, and the started launch moves the project to "Today".
            QTRY_COMPARE(code.invocations().size(), 1);
            QCOMPARE(code.invocations().first().arguments.last(), alphaOnePath(world));
            QTRY_COMPARE(world.tab()->grid()->headingOf(0), world.texts().local_date_today());
        } else {
            // A call that must not happen cannot be polled for, so the test waits 100 ms before it
            // looks.
            QTest::qWait(100);
            QVERIFY(code.invocations().isEmpty());
        }
        QTRY_COMPARE(world.state().sections().section(), section);
        // Going to dev setup also carries the project over as a filter, so the section opens on
        // the project whose launcher was asked for.
        if (section == ui::DesktopSection::devSetup)
            QCOMPARE(world.state().sections().projectFilter(), std::optional<QString>(QStringLiteral("p-a1")));
    }

    // The details: dimmed repositories and GitLab without a group path, no
    // "Open in Corvane" without an id; with a group path both link.
    void detailsLinks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("groupPath");
        // The blank values are spaces rather than empty strings, so a plain isEmpty check in the
        // dialog would fail these rows.
        QTest::newRow("group path and id") << "p1"
                                           << "alpha/shop";
        QTest::newRow("no group path") << "p1"
                                       << "  ";
        QTest::newRow("blank id") << " "
                                  << "alpha/shop";
    }
    void detailsLinks()
    {
        QFETCH(QString, id);
        QFETCH(QString, groupPath);
        ProjectsWorld world;
        QVERIFY(world.openProjects());
        WorkspaceProject::Fields fields;
        fields.id = id;
        fields.name = QStringLiteral("Shop <i>Frontend</i>");
        fields.slug = QStringLiteral("shop");
        fields.localPath = QStringLiteral("/work/alpha/shop");
        fields.gitlabGroupPath = groupPath;
        // The two repositories differ in their last flag, yet both are expected to link or be
        // dimmed by the group path alone.
        fields.repositories = { workspace::WorkspaceRepository(
                                    QStringLiteral("app"), QStringLiteral("/work/alpha/shop/app"), true),
            workspace::WorkspaceRepository(QStringLiteral("docs"), QStringLiteral("/work/alpha/shop/docs"), false) };
        const WorkspaceProject project(fields);
        world.f.browser().setFollowLinks(false);
        // Spawned detached so the test can go on and work the dialog instead of waiting for the
        // task to end.
        core::spawnDetached(world.state().projects().openLocalProjectOverviewDetails(project));
        auto* dialog = world.f.openDialog<ui::ProjectDetailsDialog>();
        QVERIFY(dialog);

        // The group path "  " trims to nothing, so linked is false and the repository and GitLab
        // buttons must have no action.
        const bool linked = !groupPath.trimmed().isEmpty();
        QCOMPARE(dialog->groupTitles(),
            (QStringList { world.texts().local_section_actions(), QStringLiteral("Öffnen mit"),
                world.texts().local_section_repos(), world.texts().local_section_links() }));
        QCOMPARE(actionButton(dialog, QStringLiteral("local-project-repo-app"))->hasAction(), linked);
        QCOMPARE(actionButton(dialog, QStringLiteral("local-project-repo-docs"))->hasAction(), linked);
        QCOMPARE(actionButton(dialog, QStringLiteral("local-project-link-gitlab"))->hasAction(), linked);
        // A blank id removes this button altogether, whereas a blank group path only dims the
        // others. For the row with id " " linked is still true, but this lookup must give null.
        QCOMPARE(
            actionButton(dialog, QStringLiteral("local-action-open-in-corvane")) != nullptr, !id.trimmed().isEmpty());
        QVERIFY(actionButton(dialog, QStringLiteral("local-action-clone-project"))->hasAction());
        // The file manager is pictured as the Finder on macOS only, as
        // its label names it.
        auto* fileManager
            = actionButton(dialog, QStringLiteral("local-action-open-in-finder"))->findChild<ui::AssetOrIcon*>();
        QVERIFY(fileManager && fileManager->showsImage());
        // Compares two conditions, so it holds on each platform: true with true on macOS, false
        // with false elsewhere. A Finder picture on Linux would fail it.
        QCOMPARE(fileManager->assetPath() == QStringLiteral("assets/tech-icons/finder.png"),
            core::hostPlatform() == core::Platform::macOs);
        // True for the first data row only, so the screenshots are written once and not
        // overwritten by another row.
        if (id == QLatin1String("p1") && linked)
            world.shoot(QStringLiteral("project-details"));

        // A dimmed button does nothing; a link closes the dialog, then opens.
        const qsizetype opened = world.f.browser().openedUrls().size();
        // The rows without a group path end here: after the click the dialog must still be open,
        // and there is no URL to check.
        if (!linked) {
            actionButton(dialog, QStringLiteral("local-project-link-gitlab"))->click();
            QTest::qWait(50);
            QVERIFY(!dialog->isFinished());
            return;
        }
        // The count is compared with the one taken before the click, so pages opened earlier do
        // not matter. The address is the Git server's origin followed by group path and repository
        // name: "alpha/shop" and "app" give /alpha/shop/app.
        actionButton(dialog, QStringLiteral("local-project-repo-app"))->click();
        QTRY_VERIFY(world.f.openDialogs().isEmpty());
        QTRY_COMPARE(world.f.browser().openedUrls().size(), opened + 1);
        QCOMPARE(
            world.f.browser().openedUrls().last(), QUrl(QStringLiteral("https://git.example.test/alpha/shop/app")));
    }

    // Terminal and the file manager through "open" (by name, with the path
    // as one argument after "--"), each with its notice when it fails; copying puts the
    // path on the clipboard.
    void terminalFileManagerAndCopy()
    {
        ProjectsWorld world(ProjectsWorld::Workspace::real);
        const QString path = world.makeProjectOnDisk(QStringLiteral("alpha-one"));
        QVERIFY(world.openProjects());
        // Fetches the fake the world's constructor already added, so its recorded calls can be
        // read and its exit code changed.
        testing::FakeTool& open = world.kit.tool(QStringLiteral("open"));

        // An action closes the dialog, so each step has to open it again. The press comes first;
        // if it fails, the dialog is not waited for.
        auto details = [&world] {
            return world.press(QStringLiteral("local-project-alpha-one-details"))
                && world.f.openDialog<ui::ProjectDetailsDialog>() != nullptr;
        };
        QVERIFY(details());
        QVERIFY(world.press(QStringLiteral("local-action-open-in-terminal")));
        QTRY_COMPARE(open.invocations().size(), 1);
        QCOMPARE(open.invocations().first().arguments, (QStringList { "-a", "Terminal", "--", path }));
        QVERIFY(world.f.openDialogs().isEmpty());

        // Holds for both failing steps below. With the successful call before it, the Finder step
        // is call 2 and the second Terminal step is call 3.
        open.answers(1);
        QVERIFY(details());
        QVERIFY(world.press(QStringLiteral("local-action-open-in-finder")));
        QTRY_COMPARE(world.noticeText(), l10n::LocalClientMessages::openInFileManagerFailureMessage(world.texts()));
        // Without "-a" the folder goes to the default handler, so no program is named here.
        QCOMPARE(open.invocations().last().arguments, (QStringList { "--", path }));
        QVERIFY(details());
        QVERIFY(world.press(QStringLiteral("local-action-open-in-terminal")));
        // The notice of the Finder step may still be showing, so the test waits for the third call
        // and then for the Terminal text.
        QTRY_COMPARE(open.invocations().size(), 3);
        QTRY_COMPARE(world.noticeText(), l10n::LocalClientMessages::openInTerminalFailureMessage(world.texts()));

        QVERIFY(details());
        QVERIFY(world.press(QStringLiteral("local-action-copy-path")));
        // Read without polling, so the path has to be on the clipboard by the time the click
        // returns; only the notice may come later.
        QCOMPARE(QGuiApplication::clipboard()->text(), path);
        QTRY_COMPARE(world.noticeText(), world.texts().local_snackbar_copied(world.texts().local_project_path_label()));
    }
};

// The class with Q_OBJECT lives in this source file, so its moc output has to be included after
// it; without that the program would not link.
CORVANE_TEST_MAIN(TestProjectActions)
#include "tst_project_actions.moc"
