// The main window's snapshots as the app builds them: the workspace
// service's loads with what the session holds, and the hand-over of a
// snapshot to the workspace agent.

#include "remote/agent/agent_test_world.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "remote/agent/workspace_agent_service.h"
#include "remote/config/remote_development_config_service.h"
#include "session/auth_session_service.h"
#include "ui/main_window/session_snapshot_source.h"
#include "workspace/service/developer_workspace_service.h"

#include <QtTest>

using namespace corvane;
using corvane::testing::AgentTestWorld;
using corvane::testing::awaitTask;

// Each test builds its own AgentTestWorld and puts a SessionSnapshotSource on that world's
// services, so no state passes from one test to the next. Results are read back from the world's
// agent, workspace service and session, not from the source alone.
class TestSessionSnapshotSource : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSnapshotReachesTheWorkspaceAgent()
    {
        AgentTestWorld world(AgentTestWorld::Options { false });
        ui::SessionSnapshotSource source(*world.auth, *world.workspace, world.agent);
        const workspace::DeveloperWorkspaceSnapshot snapshot
            = world.snapshot({ world.project(QStringLiteral("p-a1"), QStringLiteral("alpha-one")),
                world.project(QStringLiteral("p-a2"), QStringLiteral("alpha-two")) });
        source.handToWorkspaceAgent(snapshot);
        // Read without waiting: the hand-over has to be complete when the call returns.
        QCOMPARE(world.agent->localProjects().size(), 2);
        QCOMPARE(world.agent->localProjects().constFirst().id(), QStringLiteral("p-a1"));
        QVERIFY(world.agent->localSnapshot().has_value());
        QCOMPARE(world.agent->localSnapshot()->workspaceRoot(), snapshot.workspaceRoot());

        // A later snapshot replaces it.
        source.handToWorkspaceAgent(
            world.snapshot({ world.project(QStringLiteral("p-b1"), QStringLiteral("beta-one")) }));
        QCOMPARE(world.agent->localProjects().size(), 1);
        QCOMPARE(world.agent->localProjects().constFirst().id(), QStringLiteral("p-b1"));
    }

    void withoutAnAgentTheHandOverDoesNothing()
    {
        AgentTestWorld world(AgentTestWorld::Options { false });
        // The world still has an agent, but the source is given none. The null pointer is a valid
        // argument, and the check below shows that the snapshot did not reach the world's agent by
        // another way.
        ui::SessionSnapshotSource source(*world.auth, *world.workspace, nullptr);
        source.handToWorkspaceAgent(workspace::DeveloperWorkspaceSnapshot());
        QVERIFY(!world.agent->localSnapshot().has_value());
    }

    void theLoadTakesTheSessionsOrganizationAndTheNetworkAccessIsTheConfigurations()
    {
        AgentTestWorld world(AgentTestWorld::Options { false, remote::RemoteDevelopmentNetworkAccess::localhost });
        world.signIn();
        // Bound before the setting changes, so the second comparison shows that this interface
        // gives the configuration's current value and not one taken at the start.
        const remote::NetworkAccessSetting& access = *world.config;
        QCOMPARE(access.networkAccess(), remote::RemoteDevelopmentNetworkAccess::localhost);
        awaitTask(world.config->setNetworkAccess(remote::RemoteDevelopmentNetworkAccess::cloud));
        QCOMPARE(access.networkAccess(), remote::RemoteDevelopmentNetworkAccess::cloud);

        ui::SessionSnapshotSource source(*world.auth, *world.workspace, world.agent);
        // No earlier snapshot is passed, so there are no tool statuses to reuse.
        const workspace::DeveloperWorkspaceSnapshot snapshot = awaitTask(source.loadForSession(std::nullopt));
        QCOMPARE(snapshot.workspaceRoot(), world.workspace->workspaceRoot());
        // The session's own project list is the measure, because the load has to cover what the
        // session holds at that moment.
        QCOMPARE(snapshot.projects().size(), world.auth->projects().size());
        QCOMPARE(source.context(), ui::SnapshotContext::of(*world.auth));
    }
};

CORVANE_TEST_MAIN(TestSessionSnapshotSource)
#include "tst_session_snapshot_source.moc"
