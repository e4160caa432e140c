#include "waiting_connection.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>

#include <fcntl.h>
#ifdef __linux__
// The kernel's header, which another unit of the build takes too (the C
// library's of the same name clashes with it in one unit).
#include <linux/tcp.h>
#include <netinet/in.h>
#endif
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::net {

WaitingConnection WaitingConnection::take(qintptr listeningDescriptor)
{
    while (true) {
        const int descriptor = ::accept(int(listeningDescriptor), nullptr, nullptr);
        if (descriptor >= 0) {
            ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
            ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
            return { Outcome::accepted, descriptor, {} };
        }
        // A client that gave up before it was taken: on to the next one.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return { Outcome::noneWaiting, -1, {} };
        return { Outcome::failed, -1, QString::fromLocal8Bit(std::strerror(errno)) };
    }
}

bool WaitingConnection::isWaiting(qintptr listeningDescriptor)
{
    pollfd listening { int(listeningDescriptor), POLLIN, 0 };
    return ::poll(&listening, 1, 0) > 0 && (listening.revents & POLLIN) != 0;
}

int WaitingConnection::waitingCount(qintptr listeningDescriptor)
{
#ifdef __linux__
    // For a listening socket the system tells the length of its queue of
    // connections to be taken where it would tell the unacknowledged bytes.
    tcp_info info {};
    socklen_t size = sizeof(info);
    if (::getsockopt(int(listeningDescriptor), IPPROTO_TCP, TCP_INFO, &info, &size) == 0
        && size >= offsetof(tcp_info, tcpi_unacked) + sizeof(info.tcpi_unacked))
        return int(std::min<quint32>(info.tcpi_unacked, quint32(std::numeric_limits<int>::max())));
#endif
    return isWaiting(listeningDescriptor) ? 1 : 0;
}

} // namespace corvane::net
