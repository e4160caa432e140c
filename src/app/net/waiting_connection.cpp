/*
 * Turns accept() on a listening socket into a value that tells a taken connection from an empty
 * queue and from a failure, or polls the socket without taking anything.
 */
#include "waiting_connection.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::net {

WaitingConnection WaitingConnection::take(qintptr listeningDescriptor)
{
    while (true) {
        // The listening descriptor must be non-blocking: otherwise an empty queue would block here
        // instead of giving EAGAIN.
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
    // The zero timeout makes this return at once; a failed poll gives false too.
    return ::poll(&listening, 1, 0) > 0 && (listening.revents & POLLIN) != 0;
}

} // namespace corvane::net
