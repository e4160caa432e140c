// corvane-proxy-benchmark: see scripts/run-proxy-benchmark.sh.
//   corvane-proxy-benchmark [--nginx <path>]   the whole benchmark
//   corvane-proxy-benchmark upstream            the upstream alone
//   corvane-proxy-benchmark proxy <port>        the agent's proxy alone
//   corvane-proxy-benchmark tunnel-proxy <port> <gateway port>
//                                               the proxy with the gateway
//                                               tunnel, as in the app
//   corvane-proxy-benchmark load <port> <path> <connections> <seconds>
//                                               load alone (for profiling)
//   corvane-proxy-benchmark burst <port> <path> <connections>
//                                               that many requests at once,
//                                               alone (for profiling)

#include "bench_proxy.h"
#include "bench_upstream.h"
#include "benchmark_driver.h"
#include "load_client.h"

#include "remote/computer/developer_computer_registration.h"
#include "remote/tunnel/remote_development_tunnel_service.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QStandardPaths>

#include <cstdio>

using namespace corvane::benchmark;

namespace {

// Takes the port from a listen call, where 0 stands for failure. Otherwise it blocks in the event
// loop, which keeps the caller's server objects alive on its stack.
int serve(quint16 port)
{
    if (port == 0) {
        std::fputs("cannot listen\n", stderr);
        return 2;
    }
    std::printf("port %u\n", unsigned(port));
    // Output to a pipe is buffered, and exec does not return while serving, so without the flush a
    // reading process would wait for the port line in vain.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // Empty when there is no argument. That, and any word not matched below, leads to the whole
    // benchmark at the end.
    const QString mode = arguments.value(1);
    if (mode == QLatin1String("upstream")) {
        BenchUpstream upstream;
        return serve(upstream.listen());
    }
    if (mode == QLatin1String("proxy")) {
        // A missing or non-numeric port becomes 0, and larger numbers wrap at 65536: 70000 turns
        // into 4464.
        BenchProxy proxy(quint16(arguments.value(2).toUInt()));
        return serve(proxy.listen());
    }
    if (mode == QLatin1String("tunnel-proxy")) {
        BenchProxy proxy(quint16(arguments.value(2).toUInt()));
        // The proxy listens first because the tunnel's settings need its port.
        const quint16 port = proxy.listen();
        corvane::remote::RemoteDevelopmentTunnelService::Settings settings;
        settings.localPort = port;
        corvane::remote::RemoteDevelopmentTunnelService tunnel(settings);
        corvane::remote::DeveloperComputerRegistration registration;
        registration.id = QStringLiteral("bench");
        registration.agentToken = QStringLiteral("bench-token");
        // Runs the event loop until start has finished. The port line is printed after that, so
        // whoever reads it knows that the attempt to start the tunnel is over.
        QCoro::waitFor(tunnel.start(QStringLiteral("http://127.0.0.1:") + arguments.value(3), registration));
        return serve(port);
    }
    if (mode == QLatin1String("load")) {
        const LoadResult result
            = LoadClient::closedLoop(quint16(arguments.value(2).toUInt()), arguments.value(3).toLatin1(),
                arguments.value(4).toInt(), std::chrono::seconds(arguments.value(5).toInt()));
        // The figures are only printed: this mode exits with 0 even when requests failed.
        std::printf("%.0f requests/s, p50 %.3f ms, p99 %.3f ms, %lld failed\n", result.requestsPerSecond(),
            result.percentile(0.5), result.percentile(0.99), static_cast<long long>(result.failed));
        return 0;
    }
    if (mode == QLatin1String("burst")) {
        const int connections = arguments.value(4).toInt();
        const LoadResult result = LoadClient::burst(
            quint16(arguments.value(2).toUInt()), arguments.value(3).toLatin1(), connections, std::chrono::seconds(10));
        // Shows answers out of connections, as each connection sends one request. The limit for
        // the answers is 10 seconds.
        std::printf("%lld/%d in %.3f s, p50 %.3f ms, p99 %.3f ms, %lld failed\n",
            static_cast<long long>(result.answered), connections, result.seconds, result.percentile(0.5),
            result.percentile(0.99), static_cast<long long>(result.failed));
        return 0;
    }
    BenchmarkDriver::Options options;
    options.self = QCoreApplication::applicationFilePath();
    // Index 0 is the program itself, so a match is above 0, and -1 means that the option is
    // absent.
    const qsizetype nginxAt = arguments.indexOf(QStringLiteral("--nginx"));
    // An option without a path after it gives an empty string and ends in the error below. With
    // folders passed in, findExecutable looks only there and not in PATH.
    options.nginx = nginxAt > 0 ? arguments.value(nginxAt + 1)
                                : QStandardPaths::findExecutable(QStringLiteral("nginx"),
                                    { QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin") });
    // Checked before the driver runs, so a missing nginx ends with 2 and no measurement is
    // started.
    if (options.nginx.isEmpty()) {
        std::fputs("nginx not found; scripts/run-proxy-benchmark.sh installs it.\n", stderr);
        return 2;
    }
    return BenchmarkDriver::run(options);
}
