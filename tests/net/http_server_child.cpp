// A child process of tst_http_server: an HTTP server that answers
// GET /health, and GET /page/<n> with a page of kPageBytes that begins with
// "<n>\n", in a process whose open-file limit is low. Its standard input
// drives it: "exhaust" opens descriptors until none is left, "free" closes
// them again. It prints "port <n>", "exhausted", "freed"; the server's log
// goes to standard error. Arguments: the shortest and the longest back-off
// of a failed accept, in milliseconds; optionally an open-file limit (soft
// and hard, as `ulimit -n` sets it), under which the server takes the
// workspace agent's limits, and then optionally a connection cap in their
// place (the server's own at a large cap). A server that cannot listen prints
// "refused <reason>" and ends with 3.

#include "core/qb_logger.h"
#include "net/http_request_handler.h"
#include "net/http_server.h"
#include "net/open_file_limit.h"
#include "remote/agent/workspace_agent_code_server_proxy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace corvane;

// The server's sources are in this executable and in the services library
// alike, their globals (meta-objects, virtual tables) too: the executable's
// copies take the library's place, by design.
extern "C" const char* __asan_default_options()
{
    return "detect_odr_violation=0";
}

namespace {

constexpr rlim_t kLowOpenFileLimit = 64;
// tst_http_server knows it too.
constexpr qsizetype kPageBytes = 4096;

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// "/health" and "/page/<n>" answer, every other path gets 404.
class ChildRoute final : public net::HttpRequestHandler::Route {
public:
    QCoro::Task<net::HttpResponse> handle(net::HttpRequest request) override
    {
        if (request.path == QLatin1String("/health"))
            co_return net::HttpResponse { 200, {}, QByteArrayLiteral("{\"ok\":true}") };
        if (request.path.startsWith(QLatin1String("/page/"))) {
            QByteArray page = request.path.mid(6).toLatin1() + '\n';
            page.resize(kPageBytes, 'p');
            co_return net::HttpResponse { 200, {}, page };
        }
        co_return net::HttpResponse { 404, {}, {} };
    }
};

class ChildHandler final : public net::HttpRequestHandler {
public:
    std::shared_ptr<Route> route(const net::HttpRequest&) override { return m_route; }

private:
    std::shared_ptr<Route> m_route = std::make_shared<ChildRoute>();
};

} // namespace

int main(int argc, char** argv)
{
    // The agent's limits under an open-file limit of the test's choice.
    const rlim_t agentOpenFiles = argc > 3 ? rlim_t(std::strtoul(argv[3], nullptr, 10)) : 0;
    rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (agentOpenFiles > 0)
        limit.rlim_max = std::min(limit.rlim_max, agentOpenFiles);
    limit.rlim_cur = std::min(limit.rlim_max, agentOpenFiles > 0 ? agentOpenFiles : kLowOpenFileLimit);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 2;

    QCoreApplication application(argc, argv);
    // The log goes to standard error through the sink alone: nothing else
    // may need a descriptor while none is left.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    QElapsedTimer clock;
    clock.start();
    core::QbLogger::setSinkForTesting([&clock](const core::QbLogger::Record& record) {
        std::fprintf(stderr, "%lld ms: %s\n", static_cast<long long>(clock.elapsed()), qPrintable(record.message));
        std::fflush(stderr);
    });
    ChildHandler handler;
    net::HttpServer server(handler);
    net::HttpServer::Limits limits;
    if (agentOpenFiles > 0)
        limits = remote::WorkspaceAgentCodeServerProxy::serverLimits(net::OpenFileLimit::raise());
    if (argc > 4) {
        limits.maxConnections = application.arguments().value(4).toInt();
        limits.maxActiveRequests = std::min(2048, limits.maxConnections);
    }
    limits.acceptRetryMinMs = application.arguments().value(1).toInt();
    limits.acceptRetryMaxMs = application.arguments().value(2).toInt();
    server.setLimits(limits);
    if (!server.listen(QHostAddress::LocalHost)) {
        std::printf("refused %s\n", qPrintable(server.errorString()));
        std::fflush(stdout);
        return 3;
    }
    std::printf("port %u\n", unsigned(server.serverPort()));
    std::fflush(stdout);

    std::vector<int> taken;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[256];
        const ssize_t length = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (length <= 0) {
            for (const int descriptor : taken)
                ::close(descriptor);
            QCoreApplication::quit();
            return;
        }
        const QByteArray commands(buffer, int(length));
        if (commands.contains("exhaust")) {
            while (true) {
                const int descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                if (descriptor < 0)
                    break;
                taken.push_back(descriptor);
            }
            say("exhausted");
        }
        if (commands.contains("free")) {
            for (const int descriptor : taken)
                ::close(descriptor);
            taken.clear();
            say("freed");
        }
    });
    return application.exec();
}
