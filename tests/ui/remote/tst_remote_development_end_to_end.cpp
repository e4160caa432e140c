// The remote-development section on the real services: the workspace agent
// on a free port of 127.0.0.1, the session against the fake backend, the
// code-server controller with a fake code-server, the tunnel to a fake
// gateway. Remote development goes on, a project's code-server starts,
// answers through the agent and stops, and remote development goes off; in
// the cloud the card shows the tunnel connecting and then enabled.

#include "remote_section_fixture.h"

#include "fakes/gateway/fake_gateway.h"
#include "remote/agent/agent_test_world.h"
#include "support/await_task.h"
#include "support/test_environment.h"

#include "core/workspace_context_service.h"
#include "remote/agent/workspace_agent_service.h"
#include "remote/codeserver/code_server_controller_service.h"
#include "remote/computer/developer_computer_service.h"
#include "remote/config/remote_development_config_service.h"
#include "remote/tunnel/remote_development_tunnel_service.h"
#include "session/auth_session_service.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/themed_label.h"
#include "ui/remote/remote_development_control_card.h"
#include "ui/remote/remote_development_disabled_state.h"
#include "ui/remote/remote_development_section.h"
#include "ui/remote/remote_development_section_state.h"
#include "ui/remote/remote_development_services.h"
#include "ui/remote/remote_project_card.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

using namespace corvane;
using corvane::testing::AgentTestWorld;
using corvane::testing::FakeGateway;
using corvane::testing::RemoteSectionFixture;
using Access = remote::RemoteDevelopmentNetworkAccess;
using TunnelState = remote::RemoteDevelopmentTunnelConnectionState;
using Action = ui::RemoteProjectCard::Action;

namespace {

// An upper bound, not a delay: the waits go on as soon as their condition holds.
constexpr int kLimitMs = 20000;

// An ordinary computer rather than a cloud workspace, so the access chosen here decides whether
// registration and tunnel come into play.
AgentTestWorld::Options computer(Access access)
{
    AgentTestWorld::Options options;
    options.workspaceMode = false;
    options.access = access;
    return options;
}

// Searches the present section on each call instead of keeping a pointer, as the cards can be
// replaced between two steps. Returns null when no card has the slug, which is why the waits below
// test the pointer before reading the action.
ui::RemoteProjectCard* cardOf(RemoteSectionFixture& f, const QString& slug)
{
    for (ui::RemoteProjectCard* card : f.section()->projectCards())
        if (card->project().slug() == slug)
            return card;
    return nullptr;
}

// The remote-development flags the backend was sent for this computer.
QList<bool> flagsSent(AgentTestWorld& world)
{
    // In the order the backend got them, so the list is the whole history of the flag. A body
    // without the field would read as false.
    QList<bool> flags;
    for (const net::HttpRequest& request :
        world.session.backend.peer().requests("PATCH", QStringLiteral("/my/computers/computer-1/update-computer")))
        flags.append(QJsonDocument::fromJson(request.body).object().value("remoteDevEnabled").toBool());
    return flags;
}

// The section's services as the app builds them, on the world's services.
ui::RemoteDevelopmentServices sectionServices(AgentTestWorld& world)
{
    // The services belong to the world. Both tests declare the world before the fixture, so at the
    // end of the test the section's state is gone before the services it uses.
    return ui::RemoteDevelopmentServices { ui::sessionRemoteDevelopmentHost(*world.context, *world.auth), *world.agent,
        *world.config, *world.tunnel, *world.controller, world.registry->get<remote::DeveloperComputerService>() };
}

} // namespace

class TestRemoteDevelopmentEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Clears the stored settings before each test, so that an access mode or an enabled flag
    // written by an earlier one doesn't become the starting point.
    void init() { QDir(AgentTestWorld::configFile(QString())).removeRecursively(); }

    // The clicks only set the work going. Each step therefore waits for isBusy() or for the card's
    // action to change and then checks agent and controller with plain comparisons.
    void onStartAndStopAProjectThenOff()
    {
        AgentTestWorld world(computer(Access::localhost));
        world.signIn();
        RemoteSectionFixture f(sectionServices(world));
        const workspace::WorkspaceProject alpha = world.project(QStringLiteral("p-alpha"), QStringLiteral("alpha"));
        f.build(world.snapshot({ alpha }));
        QVERIFY(f.section()->disabledState());

        // Localhost access asks no question first, so this one click leads straight into the
        // start.
        f.section()->disabledState()->startButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.state().isBusy(), kLimitMs);
        QVERIFY(world.agent->isServerRunning());
        QVERIFY(world.agent->isRemoteDevelopmentEnabled());
        QVERIFY(f.section()->controlCard());
        QCOMPARE(f.section()->controlCard()->status().title, f.texts().local_remote_development_active_title());
        QCOMPARE(f.section()->controlCard()->subtitleLabel()->text(), QStringLiteral("http://127.0.0.1:9400"));
        QCOMPARE(world.agent->localProjects().size(), 1);
        QVERIFY(f.openDialogs().isEmpty());

        // The project's code-server starts and answers through the agent.
        QCOMPARE(cardOf(f, QStringLiteral("alpha"))->action(), Action::start);
        cardOf(f, QStringLiteral("alpha"))->actionButton()->click();
        // The pointer is tested first because the card may be missing for a moment while the
        // section is renewed.
        QTRY_VERIFY_WITH_TIMEOUT(
            cardOf(f, QStringLiteral("alpha")) && cardOf(f, QStringLiteral("alpha"))->action() == Action::stop,
            kLimitMs);
        QVERIFY(world.controller->listInstances().first().isRunning());
        // The request goes to the agent, yet the answer names /static/x.js: the agent takes
        // /project/alpha off before it passes the path on to code-server.
        QCOMPARE(world.request("GET", "/project/alpha/static/x.js").body, QByteArray("code-server /static/x.js"));
        QVERIFY(cardOf(f, QStringLiteral("alpha"))->openButton()->isEnabled());
        cardOf(f, QStringLiteral("alpha"))->openButton()->click();
        // The URL is the last call, because the refresh from switching on was recorded earlier.
        QCOMPARE(f.calls.last(),
            QStringLiteral("open url %1 alpha").arg(world.controller->listInstances().first().url.trimmed()));

        // The card offers Start as soon as the instance reads stopped; the
        // stop itself ends once code-server's group has gone.
        cardOf(f, QStringLiteral("alpha"))->actionButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            cardOf(f, QStringLiteral("alpha")) && cardOf(f, QStringLiteral("alpha"))->action() == Action::start,
            kLimitMs);
        // A stopped instance stays in the list and merely reads as not running, so first() is
        // still valid here.
        QVERIFY(!world.controller->listInstances().first().isRunning());
        // Waited for before Disable is pressed, so that stopping the code-server and stopping the
        // agent don't overlap.
        QTRY_VERIFY_WITH_TIMEOUT(!f.state().isProjectBusy(QStringLiteral("alpha")), kLimitMs);

        f.section()->controlCard()->deactivateButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.state().isBusy(), kLimitMs);
        QVERIFY(!world.agent->isServerRunning());
        QVERIFY(!world.agent->isRemoteDevelopmentEnabled());
        QVERIFY(f.section()->disabledState());
        // One refresh for switching on and one for switching off; starting and stopping the
        // code-server asks for none.
        QCOMPARE(f.calls.count(QStringLiteral("refresh")), 2);
        QVERIFY(!f.hasNotice());
    }

    void inTheCloudTheCardShowsTheTunnelConnectingThenEnabled()
    {
        AgentTestWorld world(computer(Access::cloud));
        world.signIn();
        // The cloud registration needs an organization. Without one, the section would show an
        // alert instead of starting.
        QVERIFY(world.auth->selectedOrganizationId());
        // The gateway answers under the backend's address; it holds the
        // tunnel's connect until the test lets it through.
        FakeGateway gateway;
        gateway.attach(world.session.backend.peer());
        // Set before the start is pressed; otherwise the tunnel could connect before the
        // connecting card was looked at.
        gateway.setHolding(true);
        RemoteSectionFixture f(sectionServices(world));
        f.build(world.snapshot({ world.project(QStringLiteral("p-alpha"), QStringLiteral("alpha")) }));

        f.section()->disabledState()->startButton()->click();
        // The section becomes idle although the gateway still holds the connect, so switching on
        // doesn't wait for the tunnel.
        QTRY_VERIFY_WITH_TIMEOUT(!f.state().isBusy(), kLimitMs);
        QVERIFY(world.agent->isServerRunning());
        QCOMPARE(
            world.config->cloudPublicHostname(), std::optional<QString>(QStringLiteral("c1.gateway.example.test")));
        QCOMPARE(flagsSent(world), QList<bool>({ true }));
        // Polled, because the tunnel connects on its own and may reach the gateway after the
        // section has become idle.
        QTRY_COMPARE(gateway.heldCount(), 1);
        // Kept for the next three checks only; once the tunnel's state changes, the card is looked
        // up again.
        ui::RemoteDevelopmentControlCard* card = f.section()->controlCard();
        QVERIFY(card);
        QCOMPARE(card->status().title, f.texts().local_remote_development_connecting_title());
        QVERIFY(!card->openButton()->isEnabled());

        gateway.releaseHeld();
        QVERIFY(gateway.waitForConnection());
        QTRY_COMPARE(world.tunnel->connectionState(), TunnelState::connected);
        // The card follows the tunnel through a notification, so its title gets a wait of its own.
        QTRY_VERIFY(f.section()->controlCard()
            && f.section()->controlCard()->status().title == f.texts().local_remote_development_active_title());
        QCOMPARE(
            f.section()->controlCard()->subtitleLabel()->text(), QStringLiteral("https://c1.gateway.example.test"));
        QVERIFY(f.section()->controlCard()->openButton()->isEnabled());

        f.section()->controlCard()->deactivateButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.state().isBusy(), kLimitMs);
        QVERIFY(!world.agent->isServerRunning());
        // No wait is needed: the tunnel is already down when the switching off ends.
        QCOMPARE(world.tunnel->connectionState(), TunnelState::disconnected);
        // Exactly one mark for each direction, in this order.
        QCOMPARE(flagsSent(world), QList<bool>({ true, false }));
        QVERIFY(f.section()->disabledState());
        QVERIFY(!f.hasNotice());
    }
};

CORVANE_TEST_MAIN(TestRemoteDevelopmentEndToEnd)
#include "tst_remote_development_end_to_end.moc"
