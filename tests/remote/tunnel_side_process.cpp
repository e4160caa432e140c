/*
 * Starts the tunnel in a child process and reads that process's resident memory from outside, so
 * the test's own allocations don't count. markStart() takes the baseline that grown() and left()
 * subtract, so it has to come before them. end() stores both results before the child exits, and
 * they stay readable afterwards. The free functions bring the tunnel into a steady state around
 * those readings.
 */
#include "tunnel_side_process.h"

#include "remote/tunnel_test_peers.h"
#include "support/system_measures.h"
#include "support/wait_until.h"

#include <QDir>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTimer>

namespace corvane::testing {

using namespace std::chrono_literals;

TunnelSideProcess::TunnelSideProcess(const QString& gatewayUrl, quint16 port,
    const remote::RemoteDevelopmentTunnelService::Settings& settings, bool proxy)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QDir::homePath());
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // Keeps options already set, joined by a colon. The small quarantine and the frequent release
    // stop AddressSanitizer from holding freed memory that would count as resident.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
        asan + (asan.isEmpty() ? "" : ":") + "quarantine_size_mb=1:allocator_release_to_os_interval_ms=200");
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments { gatewayUrl, QString::number(port) };
    if (proxy)
        arguments.append(QStringLiteral("proxy"));
    arguments += tunnelSettingsArguments(settings);
    // A manual run may measure another build's child (a Release one).
    m_process.start(qEnvironmentVariable("CORVANE_TUNNEL_SIDE", QStringLiteral(CORVANE_TUNNEL_SIDE)), arguments);
    m_process.waitForStarted();
}

TunnelSideProcess::~TunnelSideProcess()
{
    if (m_process.state() != QProcess::NotRunning)
        end();
}

void TunnelSideProcess::markStart()
{
    // The peak is reset first, so that a spike from before the baseline can't show up in grown().
    resetResidentPeak(pid());
    m_start = residentBytes(pid(), "VmRSS");
}

qint64 TunnelSideProcess::grown() const
{
    return m_grownAtEnd ? *m_grownAtEnd : residentBytes(pid(), "VmHWM") - m_start;
}

qint64 TunnelSideProcess::left() const
{
    return m_leftAtEnd ? *m_leftAtEnd : residentBytes(pid(), "VmRSS") - m_start;
}

bool TunnelSideProcess::end()
{
    // Read while the child still runs, since its memory figures go away with the process.
    m_grownAtEnd = grown();
    m_leftAtEnd = left();
    // The child quits its event loop when its standard input ends; one that takes over 60 seconds
    // is killed and counts as failed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(60000)) {
        m_process.kill();
        m_process.waitForFinished();
        return false;
    }
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool warmUp(ThrottledGateway& gateway, FakeHttpPeer& agent)
{
    agent.route("POST", QStringLiteral("/warm-up"), [](net::HttpRequest) -> QCoro::Task<net::HttpResponse> {
        co_return net::HttpResponse::text(200, QStringLiteral("warm"));
    });
    const UploadMessage upload(QStringLiteral("warm-up"), QStringLiteral("/warm-up"), 3 * 64 * 1024);
    gateway.sendLargeText(
        upload.textBytes(), [&upload](qint64 offset, qint64 length) { return upload.textPiece(offset, length); });
    return gateway.waitForMessage(QStringLiteral("http_response"), QStringLiteral("warm-up"), 30000)
               .value("status")
               .toInt()
        == 200;
}

bool waitUntilHeldBack(const std::function<qint64()>& progress, const std::function<bool()>& done)
{
    // The first check only records the progress, as -1 matches no real count. Six unchanged checks
    // must follow, so a stalled transfer is noticed after about 7 × 50 = 350 ms.
    int quietChecks = 0;
    qint64 last = -1;
    QTimer quiet;
    QObject::connect(&quiet, &QTimer::timeout, [&] {
        const qint64 now = progress();
        quietChecks = now == last ? quietChecks + 1 : 0;
        last = now;
    });
    quiet.start(50);
    return waitUntil([&] { return quietChecks >= 6 || done(); }, 120s);
}

QString mibText(qint64 bytes)
{
    return QString::number(double(bytes) / kMiB, 'f', 1);
}

} // namespace corvane::testing
