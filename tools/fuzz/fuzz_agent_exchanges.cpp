// corvane-fuzz-agent-exchanges: a libFuzzer target for the workspace agent's
// server and reverse proxy as state machines (see scripts/run-fuzz.sh).
// Each input runs whole exchanges: a live net::HttpServer wired as the agent
// wires it for proxied traffic (the request guard, the code-server routes,
// streamed uploads, WebSocket upgrades to the proxy) in front of a
// code-server stand-in on 127.0.0.1, with browsers in a process of their own
// (BrowserRunner) that send the input's request bytes, read fast, slowly or
// not at all, and close or reset their connections at the input's points,
// racing the server. The stand-in answers as the input says: small, large or
// endless, with a length, chunked or until the close, malformed, or not at
// all, closing, resetting or stalling in the middle; WebSockets echo, stream
// without end or are refused.
//
// An input is done when its browsers have closed and the server has nothing
// left: no connection, no WebSocket pipe, no request the stand-in still
// answers. Then the server, the proxy and the stand-in go, and the next
// input gets fresh ones. A crash, a sanitizer report, or an input that does
// not end (the server holds on to a browser that left, say) is a finding.
//
// Layout of an input:
//
//   byte 0            n, the number of control bytes that follow
//   control byte 0    bits 0-1: the browsers' receive window
//                     (BrowserRunner::windows); bit 2: short clocks for the
//                     server (head 200 ms, body window 200 ms, idle 300 ms);
//                     bit 3: a tight proxy (200 ms for code-server's head,
//                     pauses and WebSocket, 4 KiB buffers and pages);
//                     bits 4-5: plans - 1
//   control bytes     three per plan of the stand-in (UpstreamPlan), then the
//                     browsers' steps, two bytes each (BrowserRunner)
//   the rest          the request bytes the browsers send

#include "browser_runner.h"
#include "fuzz_world.h"
#include "upstream_stand_in.h"

#include "net/http_request_handler.h"
#include "net/http_server.h"
#include "remote/agent/agent_request_guard.h"
#include "remote/agent/agent_routes.h"
#include "remote/agent/code_server_web_socket_pipe.h"
#include "remote/agent/workspace_agent_code_server_proxy.h"

#include <QAbstractSocket>
#include <QCoroTask>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace corvane;
using namespace std::chrono_literals;
using Proxy = remote::WorkspaceAgentCodeServerProxy;

namespace {

struct Input {
    int window = 0;
    bool shortClocks = false;
    bool tightProxy = false;
    QList<fuzz::UpstreamPlan> plans;
    QByteArrayView steps;
    QByteArrayView requestBytes;
};

Input decode(const uint8_t* bytes, size_t size)
{
    Input input;
    if (size == 0)
        return input;
    const auto* chars = reinterpret_cast<const char*>(bytes);
    const size_t controlSize = std::min<size_t>(bytes[0], size - 1);
    const uint8_t* control = bytes + 1;
    size_t at = 0;
    const auto next = [&]() -> uint8_t { return at < controlSize ? control[at++] : 0; };
    const uint8_t flags = next();
    input.window = flags & 3;
    input.shortClocks = flags & 4;
    input.tightProxy = flags & 8;
    const int plans = 1 + ((flags >> 4) & 3);
    for (int i = 0; i < plans; ++i) {
        fuzz::UpstreamPlan plan;
        plan.kind = next();
        plan.size = next();
        plan.ending = next();
        input.plans.append(plan);
    }
    input.steps = QByteArrayView(chars + 1 + at, qsizetype(controlSize - at));
    input.requestBytes = QByteArrayView(chars + 1 + controlSize, qsizetype(size - 1 - controlSize));
    return input;
}

QString rawPathOf(const net::HttpRequest& request)
{
    return QString::fromUtf8(remote::AgentRoutes::rawPath(request));
}

// A route of the agent's server: the request guard first, for requests and
// upgrades alike; every upgrade is taken.
class GuardedRoute : public net::HttpRequestHandler::Route {
public:
    explicit GuardedRoute(const remote::RemoteDevelopmentConfigService& config)
        : m_config(config)
    {
    }

    bool takesUpgrade() const override { return true; }

    QCoro::Task<net::HttpResponse> handle(net::HttpRequest request) final
    {
        if (std::optional<net::HttpResponse> refused = guard().refusal(request))
            co_return std::move(*refused);
        co_return co_await answer(std::move(request));
    }

    void upgrade(const net::HttpRequest& request, QTcpSocket* socket) final
    {
        if (const std::optional<net::HttpResponse> refused = guard().refusal(request)) {
            net::HttpServer::respondAndClose(socket, *refused);
            return;
        }
        takeUpgrade(request, socket);
    }

protected:
    virtual QCoro::Task<net::HttpResponse> answer(net::HttpRequest request) = 0;
    virtual void takeUpgrade(const net::HttpRequest& request, QTcpSocket* socket) = 0;

private:
    remote::AgentRequestGuard guard() const { return remote::AgentRequestGuard::fromConfig(m_config); }

    const remote::RemoteDevelopmentConfigService& m_config;
};

// The agent's own routes, as a small answer of its own.
class OwnRoute final : public GuardedRoute {
public:
    using GuardedRoute::GuardedRoute;

private:
    QCoro::Task<net::HttpResponse> answer(net::HttpRequest) override
    {
        co_return net::HttpResponse::text(200, QStringLiteral("{\"ok\":true}"));
    }
    void takeUpgrade(const net::HttpRequest&, QTcpSocket* socket) override
    {
        net::HttpServer::respondAndClose(socket, net::HttpResponse::text(404, QString()));
    }
};

// A running project's traffic, through the proxy.
class ProxiedRoute final : public GuardedRoute {
public:
    ProxiedRoute(const remote::RemoteDevelopmentConfigService& config, Proxy& proxy,
        remote::AgentRoutes::CodeServerRoute target, QString prefix)
        : GuardedRoute(config)
        , m_proxy(proxy)
        , m_target(std::move(target))
        , m_prefix(std::move(prefix))
    {
    }

    bool streamsBody() const override { return true; }
    bool isProxied() const override { return true; }

private:
    QCoro::Task<net::HttpResponse> answer(net::HttpRequest request) override
    {
        return m_proxy.handle(m_target.instance, m_prefix, std::move(request), m_target.stripPrefix);
    }
    void takeUpgrade(const net::HttpRequest& request, QTcpSocket* socket) override
    {
        m_proxy.handleUpgrade(m_target.instance, m_prefix, request, socket, m_target.stripPrefix);
    }

    Proxy& m_proxy;
    remote::AgentRoutes::CodeServerRoute m_target;
    QString m_prefix;
};

// The agent's server for one input, as the agent wires it for proxied
// traffic: each request's route resolved once from its head, the request
// guard first, then the code-server routes to the proxy; whatever else
// comes gets a small answer of its own (the agent's own routes), so that
// pipelines mix the two.
class AgentFront final : private net::HttpRequestHandler {
public:
    AgentFront(fuzz::FuzzWorld& world, const Input& input, quint16 upstreamPort)
        : m_world(world)
        , m_instances(world.instances)
    {
        for (remote::CodeServerInstance& instance : m_instances)
            instance.upstreamPort = upstreamPort;
        Proxy::Options options;
        if (input.tightProxy) {
            options.upstreamHeadTimeout = 200ms;
            options.upstreamBodyIdleTimeout = 200ms;
            options.webSocketConnectTimeout = 200ms;
            options.maxRewrittenPageBytes = 4 * 1024;
            options.streamBufferBytes = 4 * 1024;
            options.maxWebSocketMessageBytes = 64 * 1024;
        }
        m_proxy = std::make_unique<Proxy>(options, world.config.get());
        m_server = std::make_unique<net::HttpServer>(static_cast<net::HttpRequestHandler&>(*this));
        net::HttpServer::Limits limits = Proxy::serverLimits();
        if (input.shortClocks) {
            limits.headTimeoutMs = 200;
            limits.bodyRateWindowMs = 200;
            limits.idleTimeoutMs = 300;
        }
        m_server->setLimits(limits);
    }

    bool listen() { return m_server->listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server->serverPort(); }

    // No connection open, nothing handed over, no WebSocket pipe.
    bool isIdle() const
    {
        return m_server->findChildren<QAbstractSocket*>().isEmpty()
            && m_proxy->findChildren<remote::CodeServerWebSocketPipe*>().isEmpty();
    }

private:
    std::shared_ptr<Route> route(const net::HttpRequest& head) override
    {
        if (auto target = remote::AgentRoutes::codeServerRouteForRequest(m_instances, head)) {
            QString prefix = Proxy::publicPrefixFor(target->instance.projectSlug, rawPathOf(head));
            return std::make_shared<ProxiedRoute>(*m_world.config, *m_proxy, std::move(*target), std::move(prefix));
        }
        return std::make_shared<OwnRoute>(*m_world.config);
    }

    fuzz::FuzzWorld& m_world;
    QList<remote::CodeServerInstance> m_instances;
    std::unique_ptr<Proxy> m_proxy;
    std::unique_ptr<net::HttpServer> m_server;
};

// The browsers' process is forked before the application object exists.
struct ExchangeWorld {
    ExchangeWorld()
        : fuzz(std::make_unique<fuzz::FuzzWorld>("corvane-fuzz-agent-exchanges"))
    {
        runner.watch();
        // The proxy's log records of failed exchanges are expected here.
        QLoggingCategory::setFilterRules(QStringLiteral("LocalClient=false"));
    }
    ~ExchangeWorld()
    {
        runner.stop();
        fuzz.reset();
    }
    Q_DISABLE_COPY_MOVE(ExchangeWorld)

    fuzz::BrowserRunner runner;
    std::unique_ptr<fuzz::FuzzWorld> fuzz;
};

ExchangeWorld& world()
{
    static ExchangeWorld instance;
    return instance;
}

// What the event loop still owes: deferred deletes and queued calls of the
// objects just gone.
void drainEvents()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    ExchangeWorld& exchange = world();
    const Input input = decode(bytes, size);
    {
        fuzz::UpstreamStandIn standIn(input.plans);
        AgentFront front(*exchange.fuzz, input, standIn.port());
        if (standIn.port() == 0 || !front.listen())
            return 0; // no port left for a moment: the input is skipped
        bool browsersDone = false;
        QEventLoop loop;
        const QMetaObject::Connection done = QObject::connect(
            &exchange.runner, &fuzz::BrowserRunner::finished, &loop, [&browsersDone] { browsersDone = true; });
        QTimer settled;
        settled.setInterval(1);
        QObject::connect(&settled, &QTimer::timeout, &loop, [&] {
            if (browsersDone && front.isIdle() && !standIn.busy())
                loop.quit();
        });
        if (!exchange.runner.run(front.port(), input.window, input.steps, input.requestBytes))
            __builtin_trap(); // the browsers' process is gone
        settled.start();
        loop.exec();
        QObject::disconnect(done);
        if (!exchange.runner.isRunning())
            __builtin_trap();
    }
    drainEvents();
    return 0;
}
