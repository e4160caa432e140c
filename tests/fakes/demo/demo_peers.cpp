/*
 * Ties the fake backend, sign-in provider, homepage, Git server and gateway together into one
 * running demo. The constructor hooks the gateway and the request log onto the servers, listen()
 * moves them to fixed ports when asked to, and serve() fills the scenario with the resulting
 * addresses and hands its parts to the peers. So listen() has to come before serve(), because
 * addresses already written into answers do not follow a later change of port.
 */
#include "demo_peers.h"

#include "demo_backend_routes.h"
#include "demo_log.h"
#include "demo_site_routes.h"

namespace corvane::testing {

namespace {

QString loopbackUrl(quint16 port)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace

DemoPeers::DemoPeers(QObject* parent)
    : QObject(parent)
    , m_backend(m_provider)
{
    m_gateway.attach(m_backend.peer());
    logRequests(m_backend.peer(), QStringLiteral("backend"));
    logRequests(m_provider.peer(), QStringLiteral("sign-in"));
    logRequests(m_homepage, QStringLiteral("homepage"));
    logRequests(m_git, QStringLiteral("git"));
}

DemoPeers::~DemoPeers() = default;

QString DemoPeers::listen(quint16 basePort)
{
    if (basePort == 0)
        return {}; // each peer already listens on a port of its own
    // The backend last: once it answers, every peer does.
    const std::pair<FakeHttpPeer*, int> peers[]
        = { { &m_provider.peer(), 1 }, { &m_homepage, 2 }, { &m_git, 3 }, { &m_backend.peer(), 0 } };
    // Base port 7410 binds 7411, 7412, 7413 and then 7410. The first failure ends the loop, and
    // peers bound before it are not put back.
    for (const auto& [peer, offset] : peers) {
        const quint16 port = quint16(basePort + offset);
        if (!peer->listenOn(port))
            return QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(peer->server().errorString());
    }
    return {};
}

DemoPeers::Addresses DemoPeers::addresses()
{
    // Reads the ports in use now, so it also holds for ports the system assigned.
    return { loopbackUrl(m_backend.peer().port()), loopbackUrl(m_provider.peer().port()),
        loopbackUrl(m_homepage.port()), loopbackUrl(m_git.port()) };
}

DemoPeers::Addresses DemoPeers::addressesFor(quint16 basePort)
{
    // The offsets must match those in listen(). The base port may be at most 65532, or the sums no
    // longer fit a port.
    return { loopbackUrl(basePort), loopbackUrl(basePort + 1), loopbackUrl(basePort + 2), loopbackUrl(basePort + 3) };
}

QHash<QString, QString> DemoPeers::placeholders(const Addresses& addresses)
{
    return { { "backend", addresses.backend }, { "signIn", addresses.signIn }, { "homepage", addresses.homepage },
        { "git", addresses.git }, { "frontend", addresses.homepage + QStringLiteral("/app") } };
}

void DemoPeers::serve(const DemoScenario& raw)
{
    const Addresses here = addresses();
    const DemoScenario scenario = raw.withAddresses(placeholders(here));

    m_provider.setSignInPageName(scenario.user().value("name").toString());
    m_backend.setUser(scenario.user());
    m_backend.setOrganizations(scenario.organizations());
    // Kept in a variable because the getter returns a copy; begin and end taken from two calls
    // would belong to different hashes.
    const QHash<QString, QJsonArray> projects = scenario.projectsByOrganization();
    for (auto it = projects.constBegin(); it != projects.constEnd(); ++it)
        m_backend.setProjects(it.key(), it.value());
    const QHash<QString, QJsonObject> repositories = scenario.cloneRepositories();
    for (auto it = repositories.constBegin(); it != repositories.constEnd(); ++it)
        m_backend.setCloneRepositories(it.key(), it.value());
    const DemoScenario::Workspace workspace = scenario.workspace();
    m_backend.setWorkspaces({ workspace.entry });
    m_backend.acceptBootstrapToken(workspace.bootstrapToken);
    // The gateway gets the same id and agent token that installDemoBackendRoutes() gives the
    // backend's workspace agent, so one token works for both.
    m_gateway.setWorkspace(workspace.id, workspace.agentToken);

    // The filled-in scenario is a local variable, so routes that outlive this call must keep
    // copies of what they need.
    installDemoBackendRoutes(m_backend, scenario, here.git);
    installDemoHomepage(m_homepage, scenario.manifests());
    installDemoGitServer(m_git, scenario.git());
}

void DemoPeers::logRequests(FakeHttpPeer& peer, const QString& name)
{
    // The reference to the peer is valid in the handler because the peer itself is the sender.
    connect(&peer, &FakeHttpPeer::requestReceived, this, [&peer, name](const net::HttpRequest& request) {
        demoLog(name, QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
        // Nobody reads the record here, and the demo may run for hours.
        peer.clearRequests();
    });
}

} // namespace corvane::testing

#include "moc_demo_peers.cpp"
