#pragma once

#include "fakes/gateway/throttled_gateway.h"
#include "fakes/http/fake_http_peer.h"

#include "remote/tunnel/remote_development_tunnel_service.h"

#include <QProcess>
#include <QString>

#include <functional>
#include <optional>

// What the tunnel's memory tests measure with: the app's side of the tunnel
// in a child process (corvane_tunnel_side) and its resident memory, and the
// steps those tests share.
namespace corvane::testing {

constexpr qint64 kMiB = 1024 * 1024;

// The resident memory that holding that many bytes takes: a little of the
// process's own besides (its allocator's pages), and under the sanitizer
// their shadow (an eighth) as well.
constexpr qint64 resident(qint64 bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    return bytes + bytes / 8 + 2 * kMiB;
#else
    return bytes + 2 * kMiB;
#endif
}

// How long the child may take to start and connect to the gateway (a
// loaded machine, the sanitizer's start).
constexpr int kChildConnectMs = 60000;

// What may stay of the memory a test made the tunnel hold, a few seconds
// after it was done with it.
constexpr qint64 kReturnedBound = 16 * kMiB;

// The app's side of the tunnel in a child process, connecting to the
// gateway with those settings, to the agent's server at the port (or with
// proxy, to code-server at the port through the agent's server and proxy in
// the child), and its resident memory. Under the sanitizer the child keeps
// a small quarantine of freed memory and gives free pages back soon, as a
// release build does, so that what is measured is the app's. The variable
// CORVANE_TUNNEL_SIDE names another build's child for a manual run (the
// Release build's, for its figures).
class TunnelSideProcess final {
public:
    TunnelSideProcess(const QString& gatewayUrl, quint16 port,
        const remote::RemoteDevelopmentTunnelService::Settings& settings, bool proxy = false);
    ~TunnelSideProcess();
    Q_DISABLE_COPY_MOVE(TunnelSideProcess)

    // Where the measure begins: the memory now, and the peak from here on.
    void markStart();
    // The growth at its most since the start, and now (once the child has
    // ended, as they were at its end).
    qint64 grown() const;
    qint64 left() const;
    // Ends the child (its standard input closes); true when it ended well
    // (the sanitizer found nothing, no leak among them).
    bool end();

private:
    qint64 pid() const { return m_process.processId(); }

    QProcess m_process;
    qint64 m_start = 0;
    std::optional<qint64> m_grownAtEnd;
    std::optional<qint64> m_leftAtEnd;
};

// One upload through the tunnel, so that the code of its path has been run
// (its pages are resident) before the tunnel's memory is measured.
bool warmUp(ThrottledGateway& gateway, FakeHttpPeer& agent);
// Waits until what progress() counts stands still for a few checks in a row
// (it is held back), or until done(); false when neither comes in time.
bool waitUntilHeldBack(const std::function<qint64()>& progress, const std::function<bool()>& done);
// Bytes in MiB, as text with one decimal.
QString mibText(qint64 bytes);

} // namespace corvane::testing
