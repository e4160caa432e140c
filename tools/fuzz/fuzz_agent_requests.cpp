// corvane-fuzz-agent-requests: a libFuzzer target for what the workspace
// agent reads from anyone who reaches its port (see scripts/run-fuzz.sh).
// One input is a byte stream on one connection: the request parser takes it
// in two pieces (its first byte picks where it is split), and every request
// it yields goes through the agent's routing decisions: the request guard
// (Host, Origin), the route rules and the slug rule, the language of the
// request, and the proxy's path, query, redirect and header rules. The same
// bytes also go to the parser of code-server's answers and to the
// WebSocket frame reader. Any crash, sanitizer report or hang is a finding.

#include "fuzz_world.h"

#include "net/http_request_parser.h"
#include "net/http_response.h"
#include "net/http_response_parser.h"
#include "net/web_socket_frames.h"
#include "remote/agent/agent_request_guard.h"
#include "remote/agent/agent_routes.h"
#include "remote/agent/code_server_proxy_headers.h"
#include "remote/agent/workspace_agent_code_server_proxy.h"
#include "remote/agent/workspace_agent_router.h"
#include "remote/codeserver/project_slug.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace corvane;

namespace {

fuzz::FuzzWorld& world()
{
    static fuzz::FuzzWorld instance("corvane-fuzz-agent-requests");
    return instance;
}

// The agent's decisions for one request; none may crash or hang.
void route(const net::HttpRequest& request)
{
    fuzz::FuzzWorld& fuzz = world();
    const remote::AgentRequestGuard guard = remote::AgentRequestGuard::fromConfig(*fuzz.config);
    (void)guard.refusal(request);
    (void)remote::WorkspaceAgentRouter::languageForRequest(request);

    const QByteArray path = remote::AgentRoutes::rawPath(request);
    (void)remote::AgentRoutes::rawQuery(request);
    (void)remote::AgentRoutes::isLegacyLanguageOverviewPath(path);
    (void)remote::AgentRoutes::projectPathTrailingSlashRedirect(request);
    for (const QByteArray& verb : { QByteArrayLiteral("start"), QByteArrayLiteral("stop") }) {
        if (const std::optional<QByteArray> raw = remote::AgentRoutes::projectActionSlug(path, verb)) {
            const remote::ProjectSlug::Normalised slug = remote::ProjectSlug::fromPathSegment(*raw);
            if (slug.verdict == remote::ProjectSlug::Verdict::valid
                && !remote::ProjectSlug::isSingleFolderName(slug.slug))
                __builtin_trap(); // what passed the edge must pass the folder rule
        }
    }
    const std::optional<remote::AgentRoutes::CodeServerRoute> target
        = remote::AgentRoutes::codeServerRouteForRequest(fuzz.instances, request);
    if (!target)
        return;
    using Proxy = remote::WorkspaceAgentCodeServerProxy;
    const QString slug = target->instance.projectSlug;
    const QString rawPath = QString::fromLatin1(path);
    const QString prefix = Proxy::publicPrefixFor(slug, rawPath);
    const QString upstreamPath = Proxy::upstreamPathFor(slug, rawPath, target->stripPrefix);
    const std::optional<QByteArray> rawQuery = remote::AgentRoutes::rawQuery(request);
    const std::optional<QString> query
        = rawQuery ? std::optional<QString>(QString::fromLatin1(*rawQuery)) : std::nullopt;
    (void)Proxy::upstreamQueryFor(query, upstreamPath, target->instance.workspacePath);
    try {
        (void)Proxy::shouldRedirectBrowserToWorkspaceFolder(QString::fromLatin1(request.method), slug, rawPath, query,
            target->stripPrefix, target->instance.workspacePath);
    } catch (const std::exception&) {
        // A malformed escape: the route table answers 500.
    }
    const std::optional<QString> publicHost = remote::CodeServerProxyHeaders::publicHost(request);
    (void)remote::CodeServerProxyHeaders::upstreamRequestHeaders(
        request, 9001, remote::CodeServerProxyHeaders::forwardedProto(request, QString()), publicHost, prefix);
    (void)remote::CodeServerProxyHeaders::upstreamWebSocketHeaders(request, QStringLiteral("http"), prefix);
    (void)remote::CodeServerProxyHeaders::requestedSubprotocols(request);
    (void)Proxy::rewriteLocationHeader(prefix, QString::fromUtf8(request.header("referer")), publicHost);
    (void)Proxy::injectWorkspaceFolderBootstrap(
        QString::fromUtf8(request.body), QString::fromUtf8(request.header("x-folder")));
}

void parseRequests(const QByteArrayView data, qsizetype split)
{
    net::HttpRequestParser parser(4096, 64 * 1024);
    parser.setBodyStreaming(
        [](const net::HttpRequest& head) { return head.path.startsWith(QLatin1String("/project/")); });
    QByteArrayView rest = data;
    qsizetype nextPiece = split;
    // Each request yields at least one byte or a result; a stuck parser
    // would loop here, which libFuzzer reports as a hang.
    for (int steps = 0; steps < 100000 && !rest.isEmpty(); ++steps) {
        const QByteArrayView piece = rest.first(std::min(nextPiece > 0 ? nextPiece : rest.size(), rest.size()));
        nextPiece = 0;
        qsizetype used = 0;
        const net::HttpRequestParser::Result result = parser.parse(piece, &used);
        if (used < 0 || used > piece.size())
            __builtin_trap();
        rest = rest.sliced(used);
        if (parser.isStreamingBody())
            (void)parser.takeStreamedBody();
        if (result == net::HttpRequestParser::Result::failed)
            return;
        if (result == net::HttpRequestParser::Result::headComplete)
            route(parser.request());
        if (result == net::HttpRequestParser::Result::messageComplete)
            route(parser.takeRequest());
    }
}

void parseAnswers(const QByteArrayView data)
{
    net::HttpResponseParser parser(4096);
    parser.expectAnswer(false);
    QByteArrayView rest = data;
    for (int steps = 0; steps < 100000 && !rest.isEmpty(); ++steps) {
        qsizetype used = 0;
        const net::HttpResponseParser::Result result = parser.parse(rest, &used);
        rest = rest.sliced(used);
        (void)parser.takeBody();
        if (result == net::HttpResponseParser::Result::failed)
            return;
        if (result == net::HttpResponseParser::Result::messageComplete)
            parser.expectAnswer(false);
    }
    (void)parser.finish();
}

void readFrames(const QByteArrayView data, bool masked)
{
    QByteArrayView rest = data;
    while (!rest.isEmpty()) {
        net::WebSocketFrames::Frame frame;
        QString error;
        const qsizetype used = net::WebSocketFrames::read(rest, masked, 1 << 20, &frame, &error);
        if (used <= 0)
            return;
        rest = rest.sliced(used);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView data(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size - 1));
    const qsizetype split = data.isEmpty() ? 0 : qsizetype(bytes[0]) % (data.size() + 1);
    parseRequests(data, split);
    parseAnswers(data);
    readFrames(data, bytes[0] & 1);
    return 0;
}
