// The main window's services as the app builds them: each forwards to the
// service of the registry, among them the hand-over of a snapshot to the
// workspace agent.

#include "remote/agent/agent_test_world.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "remote/agent/workspace_agent_service.h"
#include "remote/config/remote_development_config_service.h"
#include "session/auth_session_service.h"
#include "ui/main/registry_main_window_services.h"
#include "workspace/service/developer_workspace_service.h"

#include <QtTest>

using namespace corvane;
using corvane::testing::AgentTestWorld;
using corvane::testing::awaitTask;

// QtTest runs each private slot as a test of its own. Every slot builds its own registry or world
// and its own services object, so the order of the slots does not matter.
class TestRegistryMainWindowServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSnapshotReachesTheWorkspaceAgent()
    {
        AgentTestWorld world(AgentTestWorld::Options { false });
        ui::RegistryMainWindowServices services(*world.registry);
        const workspace::DeveloperWorkspaceSnapshot snapshot
            = world.snapshot({ world.project(QStringLiteral("p-a1"), QStringLiteral("alpha-one")),
                world.project(QStringLiteral("p-a2"), QStringLiteral("alpha-two")) });
        // The checks follow without any wait, so the hand-over has to be complete when this call
        // returns.
        services.updateWorkspaceAgentSnapshot(snapshot);
        QCOMPARE(world.agent->localProjects().size(), 2);
        QCOMPARE(world.agent->localProjects().constFirst().id(), QStringLiteral("p-a1"));
        // Comes before the line that dereferences the optional, because a failed QVERIFY leaves
        // the slot there.
        QVERIFY(world.agent->localSnapshot().has_value());
        QCOMPARE(world.agent->localSnapshot()->workspaceRoot(), snapshot.workspaceRoot());

        // A later snapshot replaces it.
        services.updateWorkspaceAgentSnapshot(
            world.snapshot({ world.project(QStringLiteral("p-b1"), QStringLiteral("beta-one")) }));
        // One project, not three: the two from the first snapshot must be gone, so a merge of both
        // snapshots would fail here.
        QCOMPARE(world.agent->localProjects().size(), 1);
        QCOMPARE(world.agent->localProjects().constFirst().id(), QStringLiteral("p-b1"));
    }

    void withoutAnAgentTheHandOverDoesNothing()
    {
        // Left empty on purpose, with no agent to find. There is nothing to compare afterwards;
        // the test passes when the call returns without a crash or an exception.
        core::ServiceRegistry registry;
        ui::RegistryMainWindowServices services(registry);
        services.updateWorkspaceAgentSnapshot(workspace::DeveloperWorkspaceSnapshot());
    }

    void theWorkspaceAndTheNetworkAccessComeFromTheRegistry()
    {
        AgentTestWorld world(AgentTestWorld::Options { false, remote::RemoteDevelopmentNetworkAccess::localhost });
        world.signIn();
        ui::RegistryMainWindowServices services(*world.registry);
        QVERIFY(!services.remoteDevelopmentUsesCloud());
        // The same services object is asked before and after this change, so the test fails if the
        // network access is read once at construction and kept. Awaiting the task makes sure the
        // change is done before the second question.
        awaitTask(world.config->setNetworkAccess(remote::RemoteDevelopmentNetworkAccess::cloud));
        QVERIFY(services.remoteDevelopmentUsesCloud());

        // The expected values come from the world's own workspace and session, so the snapshot
        // must have been built by the registry's service from the organization and projects passed
        // in.
        const workspace::DeveloperWorkspaceSnapshot snapshot = awaitTask(services.loadSnapshot(
            world.auth->selectedOrganization(), world.auth->projects(), workspace::GitIdentity(), std::nullopt));
        QCOMPARE(snapshot.workspaceRoot(), world.workspace->workspaceRoot());
        QCOMPARE(snapshot.projects().size(), world.auth->projects().size());
    }
};

CORVANE_TEST_MAIN(TestRegistryMainWindowServices)
#include "tst_registry_main_window_services.moc"
