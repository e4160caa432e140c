#include "benchmark_driver.h"

#include "load_client.h"
#include "nginx_reference.h"
#include "tunnel_latency.h"
#include "web_socket_check.h"

#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include <sched.h>
#include <sys/resource.h>

namespace corvane::benchmark {

namespace {

using namespace std::chrono_literals;

constexpr qint64 kBigBytes = 256LL * 1024 * 1024;

void print(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void raiseOpenFileLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

qint64 openFileLimit()
{
    rlimit limit {};
    return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? qint64(limit.rlim_cur) : 0;
}

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// A value of /proc/<pid>/status in KiB ("VmRSS", "VmHWM").
qint64 statusKiB(qint64 pid, const QByteArray& key)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void resetPeakMemory(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

// A child process of this executable that prints "port <n>" once it listens.
struct Child {
    std::unique_ptr<QProcess> process;
    quint16 port = 0;

    ~Child()
    {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(2000);
        }
    }
    qint64 pid() const { return process ? process->processId() : 0; }
};

bool startChild(Child& child, const QString& self, const QStringList& arguments)
{
    child.process = std::make_unique<QProcess>();
    child.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.process->start(self, arguments);
    if (!child.process->waitForStarted(5000))
        return false;
    while (child.process->waitForReadyRead(10000)) {
        const QByteArray line = child.process->readLine().trimmed();
        if (line.startsWith("port ")) {
            child.port = quint16(line.mid(5).toUInt());
            return child.port != 0;
        }
    }
    return false;
}

QString ms(double value)
{
    return QString::number(value, 'f', 3) + QStringLiteral(" ms");
}

// The report: one line per figure.
class Report {
public:
    void header()
    {
        print(QStringLiteral("%1  %2  %3  %4  %5")
                  .arg(QStringLiteral("figure"), -44)
                  .arg(QStringLiteral("target"), -22)
                  .arg(QStringLiteral("agent"), -22)
                  .arg(QStringLiteral("nginx"), -22)
                  .arg(QStringLiteral("result")));
        print(QString(140, QLatin1Char('-')));
    }
    void line(const QString& figure, const QString& target, const QString& agent, const QString& nginx,
        std::optional<bool> met)
    {
        if (met && !*met)
            m_missed = true;
        print(QStringLiteral("%1  %2  %3  %4  %5")
                  .arg(figure, -44)
                  .arg(target, -22)
                  .arg(agent, -22)
                  .arg(nginx, -22)
                  .arg(!met      ? QStringLiteral("(reference)")
                          : *met ? QStringLiteral("met")
                                 : QStringLiteral("MISSED")));
    }
    bool missed() const { return m_missed; }

private:
    bool m_missed = false;
};

} // namespace

int BenchmarkDriver::run(const Options& options)
{
    raiseOpenFileLimit();
    print(QStringLiteral("Reverse proxy benchmark: loopback, %1 usable cores, open-file limit %2%3")
              .arg(usableCores())
              .arg(openFileLimit())
#ifdef NDEBUG
              .arg(QString()));
#else
              .arg(QStringLiteral(", NOT a release build: the figures mean little")));
#endif

    Child upstream;
    if (!startChild(upstream, options.self, { QStringLiteral("upstream") })) {
        print(QStringLiteral("The upstream did not start."));
        return 2;
    }
    Child agent;
    if (!startChild(agent, options.self, { QStringLiteral("proxy"), QString::number(upstream.port) })) {
        print(QStringLiteral("The agent's proxy did not start."));
        return 2;
    }
    NginxReference nginx(options.nginx, upstream.port);
    if (!nginx.start()) {
        print(
            QStringLiteral("nginx did not start (%1); scripts/run-proxy-benchmark.sh installs it.").arg(nginx.error()));
        return 2;
    }
    print(QStringLiteral("upstream on %1, agent on %2, nginx on %3\n")
              .arg(upstream.port)
              .arg(agent.port)
              .arg(nginx.port()));

    const QByteArray kilobyte = "/project/bench/1k";
    // Warm-up: code paths, connection pools.
    LoadClient::closedLoop(agent.port, kilobyte, 8, 1000ms);
    LoadClient::closedLoop(nginx.port(), kilobyte, 8, 1000ms);
    LoadClient::closedLoop(upstream.port, "/1k", 8, 500ms);

    Report report;
    report.header();

    // Added latency of single 1 KiB GETs, one after the other.
    constexpr qint64 sequential = 5000;
    const LoadResult direct = LoadClient::closedLoop(upstream.port, "/1k", 1, 60s, sequential);
    const LoadResult agentSequential = LoadClient::closedLoop(agent.port, kilobyte, 1, 60s, sequential);
    const LoadResult nginxSequential = LoadClient::closedLoop(nginx.port(), kilobyte, 1, 60s, sequential);
    const double agentAddedMedian = agentSequential.percentile(0.5) - direct.percentile(0.5);
    const double nginxAddedMedian = nginxSequential.percentile(0.5) - direct.percentile(0.5);
    const double agentAddedP99 = agentSequential.percentile(0.99) - direct.percentile(0.99);
    const double nginxAddedP99 = nginxSequential.percentile(0.99) - direct.percentile(0.99);
    report.line(QStringLiteral("1 KiB GET, added latency, median"), QStringLiteral("<= 0.5 ms"), ms(agentAddedMedian),
        ms(nginxAddedMedian), agentAddedMedian <= 0.5 && agentSequential.failed == 0);
    report.line(QStringLiteral("1 KiB GET, added latency, p99"), QStringLiteral("<= 2 ms"), ms(agentAddedP99),
        ms(nginxAddedP99), agentAddedP99 <= 2.0 && agentSequential.failed == 0);
    report.line(QStringLiteral("  (direct to the upstream: median, p99)"), QString(),
        ms(direct.percentile(0.5)) + QStringLiteral(", ") + ms(direct.percentile(0.99)), QString(), std::nullopt);

    // The same GET through the gateway tunnel (this process plays the
    // gateway) against the same GET straight to the agent whose tunnel it
    // is.
    {
        TunnelLatency gateway;
        Child tunneled;
        if (!startChild(tunneled, options.self,
                { QStringLiteral("tunnel-proxy"), QString::number(upstream.port), QString::number(gateway.port()) })
            || !gateway.waitForTunnel(10s)) {
            report.line(QStringLiteral("1 KiB GET through the tunnel"), QStringLiteral("<= 1 ms added"),
                QStringLiteral("the tunnel did not connect"), QString(), false);
        } else {
            qint64 failed = 0;
            gateway.roundTrips(kilobyte, 500, &failed); // warm-up
            constexpr int tunnelRequests = 3000;
            const LoadResult straight = LoadClient::closedLoop(tunneled.port, kilobyte, 1, 60s, tunnelRequests);
            LoadResult tunnel;
            tunnel.latenciesMs = gateway.roundTrips(kilobyte, tunnelRequests, &failed);
            tunnel.failed = failed;
            const double added = tunnel.percentile(0.5) - straight.percentile(0.5);
            report.line(QStringLiteral("1 KiB GET through the tunnel, added median"), QStringLiteral("<= 1 ms"),
                ms(added), QString(), added <= 1.0 && tunnel.failed == 0 && straight.failed == 0);
            report.line(QStringLiteral("  (through the tunnel, direct: median)"), QString(),
                ms(tunnel.percentile(0.5)) + QStringLiteral(", ") + ms(straight.percentile(0.5)), QString(),
                std::nullopt);
        }
    }

    // Throughput and tail latency under load: 64 connections, three rounds
    // of 2 s each, the agent and nginx taking turns (so that a passing
    // disturbance of the machine hits both alike).
    LoadResult directLoad;
    LoadResult agentLoad;
    LoadResult nginxLoad;
    for (int round = 0; round < 3; ++round) {
        directLoad.add(LoadClient::closedLoop(upstream.port, "/1k", 64, 2s));
        agentLoad.add(LoadClient::closedLoop(agent.port, kilobyte, 64, 2s));
        nginxLoad.add(LoadClient::closedLoop(nginx.port(), kilobyte, 64, 2s));
    }
    const double rpsRatio
        = nginxLoad.requestsPerSecond() > 0 ? agentLoad.requestsPerSecond() / nginxLoad.requestsPerSecond() : 0;
    const double p99Ratio
        = nginxLoad.percentile(0.99) > 0 ? agentLoad.percentile(0.99) / nginxLoad.percentile(0.99) : 0;
    report.line(QStringLiteral("1 KiB GETs, 64 connections: requests/s"), QStringLiteral(">= 0.7 x nginx"),
        QStringLiteral("%1 (%2 x)").arg(agentLoad.requestsPerSecond(), 0, 'f', 0).arg(rpsRatio, 0, 'f', 2),
        QString::number(nginxLoad.requestsPerSecond(), 'f', 0), rpsRatio >= 0.7 && agentLoad.failed == 0);
    report.line(QStringLiteral("1 KiB GETs, 64 connections: p99"), QStringLiteral("<= 1.5 x nginx"),
        QStringLiteral("%1 (%2 x)").arg(ms(agentLoad.percentile(0.99))).arg(p99Ratio, 0, 'f', 2),
        ms(nginxLoad.percentile(0.99)), p99Ratio <= 1.5 && agentLoad.failed == 0);
    report.line(QStringLiteral("  (direct to the upstream: requests/s, p99)"), QString(),
        QStringLiteral("%1, %2").arg(directLoad.requestsPerSecond(), 0, 'f', 0).arg(ms(directLoad.percentile(0.99))),
        QString(), std::nullopt);

    // A burst of 1,000 requests at once, the upstream holding each for 200 ms.
    const LoadResult agentBurst = LoadClient::burst(agent.port, "/project/bench/hold", 1000, 10s);
    const LoadResult nginxBurst = LoadClient::burst(nginx.port(), "/project/bench/hold", 1000, 10s);
    const auto burstText = [](const LoadResult& result) {
        return QStringLiteral("%1/1000 in %2 s").arg(result.answered).arg(result.seconds, 0, 'f', 3);
    };
    report.line(QStringLiteral("1,000 concurrent requests held 200 ms"), QStringLiteral("all within 1 s"),
        burstText(agentBurst), burstText(nginxBurst),
        agentBurst.answered == 1000 && agentBurst.failed == 0 && agentBurst.seconds <= 1.0);

    // 500 WebSocket pairs of 20 messages each: none may be lost or reordered.
    const WebSocketResult agentSockets
        = WebSocketCheck::run(agent.port, QStringLiteral("/project/bench/ws"), 500, 20, 60s);
    const WebSocketResult nginxSockets
        = WebSocketCheck::run(nginx.port(), QStringLiteral("/project/bench/ws"), 500, 20, 60s);
    const auto socketText = [](const WebSocketResult& result) {
        return QStringLiteral("%1 lost, %2 reordered").arg(result.lost).arg(result.reordered);
    };
    report.line(QStringLiteral("500 WebSocket pairs, 20 messages each"), QStringLiteral("none lost or reordered"),
        socketText(agentSockets), socketText(nginxSockets),
        agentSockets.opened == 500 && agentSockets.lost == 0 && agentSockets.reordered == 0);
    report.line(QStringLiteral("  (pairs open, seconds)"), QString(),
        QStringLiteral("%1, %2 s").arg(agentSockets.opened).arg(agentSockets.seconds, 0, 'f', 2),
        QStringLiteral("%1, %2 s").arg(nginxSockets.opened).arg(nginxSockets.seconds, 0, 'f', 2), std::nullopt);

    // A 256 MiB answer through the proxy, and the proxy's memory meanwhile.
    const QByteArray big = "/project/bench/big?bytes=" + QByteArray::number(kBigBytes);
    const auto download = [&big](quint16 port, qint64 pid, qint64* growthKiB) {
        const qint64 before = statusKiB(pid, "VmRSS");
        resetPeakMemory(pid);
        const LoadResult result = LoadClient::closedLoop(port, big, 1, 120s, 1);
        *growthKiB = statusKiB(pid, "VmHWM") - before;
        return result;
    };
    qint64 agentGrowth = 0;
    qint64 nginxGrowth = 0;
    const LoadResult agentBig = download(agent.port, agent.pid(), &agentGrowth);
    const LoadResult nginxBig = download(nginx.port(), nginx.workerPid(), &nginxGrowth);
    const auto mibPerSecond = [](const LoadResult& result) {
        return result.seconds > 0 ? double(result.bodyBytes) / (1 << 20) / result.seconds : 0;
    };
    report.line(QStringLiteral("256 MiB answer: throughput"), QStringLiteral(">= 200 MiB/s"),
        QStringLiteral("%1 MiB/s").arg(mibPerSecond(agentBig), 0, 'f', 0),
        QStringLiteral("%1 MiB/s").arg(mibPerSecond(nginxBig), 0, 'f', 0),
        agentBig.bodyBytes == kBigBytes && mibPerSecond(agentBig) >= 200);
    report.line(QStringLiteral("256 MiB answer: proxy memory growth"), QStringLiteral("< 32 MiB"),
        QStringLiteral("%1 MiB").arg(double(agentGrowth) / 1024, 0, 'f', 1),
        QStringLiteral("%1 MiB").arg(double(nginxGrowth) / 1024, 0, 'f', 1), agentGrowth < 32 * 1024);

    print(report.missed() ? QStringLiteral("\nSome targets were missed.") : QStringLiteral("\nEvery target met."));
    return report.missed() ? 1 : 0;
}

} // namespace corvane::benchmark
