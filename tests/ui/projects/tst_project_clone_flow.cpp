// The clone flow of the main window: the membership, missing-tools and
// cloud-folder checks, the Git token, and the clone itself on the real
// workspace service (fake git, fake backend) before a project is opened.

#include "projects_world.h"

#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "session/auth_session_service.h"
#include "ui/dialogs/install_cancel_confirm_dialog.h"
#include "ui/dialogs/install_tool_dialog.h"
#include "ui/main_window/main_scaffold_state.h"
#include "ui/main_window_roles/desktop_section.h"
#include "ui/main_window_roles/section_selection.h"
#include "ui/main_window_roles/workspace_snapshot_notifier.h"
#include "ui/projects/icloud_workspace_blocked_dialog.h"
#include "ui/projects/project_details_dialog.h"
#include "ui/projects/project_membership_required_dialog.h"
#include "ui/projects/project_overview_grid.h"
#include "ui/projects/projects_tab.h"
#include "workspace/git/git_credential_vault.h"
#include "workspace/progress/tool_install_session_watcher.h"
#include "workspace/service/developer_workspace_service.h"

#include "fakes/http/answer_gate.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

using namespace corvane;
using corvane::testing::ProjectsWorld;
using ui::MissingDevToolsDialogResult;
using workspace::WorkspaceProject;

namespace {

using Answer = std::optional<MissingDevToolsDialogResult>;

QJsonObject alphaOne(bool member)
{
    QJsonObject project { { "id", "p-a1" }, { "name", "Alpha One" }, { "slug", "alpha-one" },
        { "gitlabGroupPath", "alpha/alpha-one" } };
    if (member)
        project.insert(QStringLiteral("accessLevel"), QStringLiteral("developer"));
    return project;
}

void serveAlphaOne(ProjectsWorld& world, bool member)
{
    world.f.backend().setProjects(QStringLiteral("org-a"), { alphaOne(member) });
}

WorkspaceProject snapshotProject(ProjectsWorld& world)
{
    return world.state().workspace().snapshot()->projects().first();
}

int gitClones(const ProjectsWorld& world)
{
    int clones = 0;
    for (const testing::ToolInvocation& call : world.kit.invocations(QStringLiteral("git")))
        clones += call.arguments.contains(QStringLiteral("clone")) ? 1 : 0;
    return clones;
}

// The runs of an editor that opened the folder (the clone's extension step
// runs the editor's tool too, to list and install extensions).
int opensOf(const testing::FakeTool& editor, const QString& folder)
{
    int opens = 0;
    for (const testing::ToolInvocation& call : editor.invocations())
        opens += !call.arguments.isEmpty() && call.arguments.last() == folder ? 1 : 0;
    return opens;
}

} // namespace

class TestProjectCloneFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Open on a project that is not on disk: the clone comes first (the
    // real session with a fake git), then the tool starts with the project
    // as reloaded, which moves to "Today".
    void notOnDiskClonesFirstThenOpens()
    {
        ProjectsWorld world(ProjectsWorld::Workspace::real);
        prepareRealClone(world, { QJsonObject { { "name", "app" }, { "source", "project" } } });
        testing::FakeTool& cursor = world.kit.addTool(QStringLiteral("/usr/local/bin/cursor"));
        QVERIFY(world.openProjects());
        const QString path = world.workspaceRoot() + QStringLiteral("/alpha/alpha-one");
        QVERIFY(!QFileInfo::exists(path));

        QVERIFY(world.press(QStringLiteral("local-project-alpha-one-open")));
        QTRY_COMPARE(opensOf(cursor, path), 1);
        QCOMPARE(gitClones(world), 1);
        QVERIFY(QFileInfo(path + QStringLiteral("/app/.git")).isDir());
        QCOMPARE(snapshotProject(world).health(), workspace::WorkspaceHealth::ready);
        QTRY_COMPARE(world.tab()->grid()->headingOf(0), world.texts().local_date_today());
        QVERIFY(world.missingToolsRequests.isEmpty());
    }

    // A clone that fails (no repositories) or is cancelled starts no tool
    // and asks nothing; its dialog stays until Close.
    void aFailedOrCancelledCloneStartsNothing_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("failed") << false;
        QTest::newRow("cancelled") << true;
    }
    void aFailedOrCancelledCloneStartsNothing()
    {
        QFETCH(bool, cancel);
        ProjectsWorld world(ProjectsWorld::Workspace::real);
        QJsonArray repositories;
        if (cancel) {
            // The clone waits until it is stopped.
            repositories.append(QJsonObject { { "name", "app" }, { "source", "project" } });
            world.kit.linkRealTools({ QStringLiteral("sleep") });
            world.kit.tool(QStringLiteral("git"))
                .runs(QStringLiteral("case \" $* \" in *\" clone \"*) sleep 30 ;; esac"));
        }
        prepareRealClone(world, repositories);
        testing::FakeTool& cursor = world.kit.addTool(QStringLiteral("/usr/local/bin/cursor"));
        QVERIFY(world.openProjects());

        QVERIFY(world.press(QStringLiteral("local-project-alpha-one-open")));
        auto* dialog = world.f.openDialog<ui::InstallToolDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->isBarrierDismissible(), false);
        if (cancel) {
            QTRY_VERIFY(gitClones(world) == 1);
            QVERIFY(dialog->cancelButton());
            dialog->cancelButton()->click();
            auto* confirm = world.f.openDialog<ui::InstallCancelConfirmDialog>();
            QVERIFY(confirm);
            confirm->confirmButton()->click();
        }
        QTRY_VERIFY(dialog->isSessionFinished());
        QVERIFY(!dialog->succeeded());
        // The cancelled event comes at once; the clone itself ends once the
        // script it stopped has ended, and with it the session.
        auto* watcher = dialog->findChild<workspace::ToolInstallSessionWatcher*>();
        QVERIFY(watcher);
        QTRY_VERIFY(watcher->isFinished());
        if (!cancel)
            world.shoot(QStringLiteral("clone-failed"));
        dialog->mainButton()->click();
        QTRY_VERIFY(world.f.openDialogs().isEmpty());
        QTest::qWait(100);
        QCOMPARE(opensOf(cursor, world.workspaceRoot() + QStringLiteral("/alpha/alpha-one")), 0);
        QVERIFY(world.missingToolsRequests.isEmpty());
        QCOMPARE(world.tab()->grid()->headingOf(0), world.texts().local_date_not_opened_yet());
    }

    // An error while the Git token is obtained ends the flow with its reason
    // as a notice, before any clone.
    void aTokenErrorShowsItsReason()
    {
        ProjectsWorld world(ProjectsWorld::Workspace::real);
        serveAlphaOne(world, true);
        world.serveGitServer();
        world.f.backend().setNativeAppGitTokenAnswer(403, QJsonObject { { "message", "Kein Zugriff auf GitLab." } });
        QVERIFY(world.openProjects());

        core::spawnDetached(world.state().projects().openProjectTool(
            QStringLiteral("Cursor"), QStringLiteral("cursor"), snapshotProject(world)));
        QTRY_COMPARE(world.noticeText(), QStringLiteral("Kein Zugriff auf GitLab."));
        QCOMPARE(gitClones(world), 0);
        QVERIFY(world.f.openDialogs().isEmpty());
    }

    // Not a member: the membership dialog, whose button opens the project's
    // edit page; nothing is cloned. A membership granted since the last
    // load counts.
    void membership_data()
    {
        QTest::addColumn<bool>("grantedInTheWeb");
        QTest::newRow("not a member") << false;
        QTest::newRow("member since the last load") << true;
    }
    void membership()
    {
        QFETCH(bool, grantedInTheWeb);
        ProjectsWorld world;
        serveAlphaOne(world, false);
        QVERIFY(world.openProjects());
        QVERIFY(!world.f.session().projects().first().accessLevel);
        if (grantedInTheWeb)
            serveAlphaOne(world, true);
        world.f.browser().setFollowLinks(false);
        const qsizetype opened = world.f.browser().openedUrls().size();

        QVERIFY(world.press(QStringLiteral("local-project-alpha-one-details")));
        QVERIFY(world.f.openDialog<ui::ProjectDetailsDialog>());
        QVERIFY(world.press(QStringLiteral("local-action-clone-project")));
        if (grantedInTheWeb) {
            QTRY_VERIFY(world.f.services->calls.contains(QStringLiteral("clone p-a1 glpat-fake")));
            for (ui::ModalDialog* open : world.f.openDialogs())
                QVERIFY(!qobject_cast<ui::ProjectMembershipRequiredDialog*>(open));
            return;
        }
        auto* dialog = world.f.openDialog<ui::ProjectMembershipRequiredDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->body(), world.texts().local_clone_membership_required_body(QStringLiteral("Alpha One")));
        world.shoot(QStringLiteral("clone-membership-required"));
        dialog->openButton()->click();
        QTRY_COMPARE(world.f.browser().openedUrls().size(), opened + 1);
        QCOMPARE(
            world.f.browser().openedUrls().last(), QUrl(QStringLiteral("https://app.example.test/projects/p-a1/edit")));
        QTest::qWait(50);
        QVERIFY(!world.f.services->calls.join(QLatin1Char(',')).contains(QStringLiteral("clone")));
    }

    // Missing tools: the clone form of the dialog; installing goes to the
    // development setup of the project, cloning anyway on to the cloud
    // check, whose "Open settings" selects the settings. Nothing is cloned.
    void missingToolsThenTheCloudFolder_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<ui::DesktopSection>("section");
        QTest::newRow("clone anyway, then settings")
            << Answer(MissingDevToolsDialogResult::proceedAnyway) << ui::DesktopSection::settings;
        QTest::newRow("install tools") << Answer(MissingDevToolsDialogResult::openDevSetup)
                                       << ui::DesktopSection::devSetup;
        QTest::newRow("closed") << Answer() << ui::DesktopSection::projects;
    }
    void missingToolsThenTheCloudFolder()
    {
        QFETCH(Answer, answer);
        QFETCH(ui::DesktopSection, section);
        ProjectsWorld world;
        serveAlphaOne(world, true);
        world.useTools({ ProjectsWorld::tool("git"), ProjectsWorld::tool("asdf", false) });
        world.f.services->iCloudSynced = true;
        world.missingToolsAnswer = answer;
        QVERIFY(world.openProjects());

        core::spawnDetached(world.state().projects().openProjectTool(
            QStringLiteral("Cursor"), QStringLiteral("cursor"), snapshotProject(world)));
        QTRY_COMPARE(world.missingToolsRequests.size(), 1);
        const ui::MissingDevToolsRequest& request = world.missingToolsRequests.first();
        QVERIFY(request.forClone);
        QVERIFY(request.allowProceedAnyway);
        QCOMPARE(request.projectName, std::optional<QString>(QStringLiteral("Alpha One")));
        QCOMPARE(request.tools.size(), 1);
        QCOMPARE(request.tools.first().executable(), QStringLiteral("asdf"));
        QVERIFY(!request.launchToolLabel);

        if (answer == MissingDevToolsDialogResult::proceedAnyway) {
            auto* dialog = world.f.openDialog<ui::ICloudWorkspaceBlockedDialog>();
            QVERIFY(dialog);
            world.shoot(QStringLiteral("clone-icloud-workspace"));
            dialog->settingsButton()->click();
        }
        QTRY_COMPARE(world.state().sections().section(), section);
        if (section == ui::DesktopSection::devSetup)
            QCOMPARE(world.state().sections().projectFilter(), std::optional<QString>(QStringLiteral("p-a1")));
        QTest::qWait(50);
        QVERIFY(!world.f.services->calls.join(QLatin1Char(',')).contains(QStringLiteral("clone")));
        QVERIFY(world.f.openDialogs().isEmpty());
    }

    // A second press while the first flow still waits starts nothing; once
    // the first has ended, a press clones again.
    void oneCloneFlowPerProject()
    {
        ProjectsWorld world;
        serveAlphaOne(world, true);
        QVERIFY(world.openProjects());
        testing::AnswerGate gate;
        world.f.backend().setGate(QStringLiteral("/my/organizations/org-a/projects"), &gate);
        const WorkspaceProject project = snapshotProject(world);

        core::spawnDetached(
            world.state().projects().openProjectTool(QStringLiteral("Cursor"), QStringLiteral("cursor"), project));
        QTRY_COMPARE(gate.waiting(), 1);
        std::optional<bool> second;
        core::spawnDetached(
            [](ui::MainScaffoldState& state, WorkspaceProject p, std::optional<bool>& result) -> QCoro::Task<> {
                result = co_await state.projects().cloneProject(std::move(p));
            }(world.state(), project, second));
        QTRY_VERIFY(second.has_value());
        QCOMPARE(*second, false);
        QCOMPARE(gate.waiting(), 1);
        gate.open();
        QTRY_VERIFY(world.f.services->calls.contains(QStringLiteral("launch cursor /work/alpha/alpha-one")));
        QCOMPARE(world.f.services->calls.count(QStringLiteral("clone p-a1 glpat-fake")), 1);

        const bool again = testing::awaitTask(world.state().projects().cloneProject(project));
        QVERIFY(again);
        QCOMPARE(world.f.services->calls.count(QStringLiteral("clone p-a1 glpat-fake")), 2);
    }

private:
    // A member of alpha-one with its clone list, the Git server and a
    // stored Git token.
    void prepareRealClone(ProjectsWorld& world, const QJsonArray& repositories)
    {
        serveAlphaOne(world, true);
        world.serveGitServer();
        world.f.backend().setCloneRepositories(QStringLiteral("p-a1"),
            QJsonObject { { "gitlabGroupPath", "alpha/alpha-one" }, { "repositories", repositories } });
        workspace::GitCredentialVault vault(*world.credentials);
        testing::awaitTask(vault.write(QStringLiteral("https"), QStringLiteral("git.example.test"),
            { QStringLiteral("dev@example.test"), QStringLiteral("glpat-local") }));
    }
};

CORVANE_TEST_MAIN(TestProjectCloneFlow)
#include "tst_project_clone_flow.moc"
