/*
 * Asks the kernel for a TCP socket's counters in two calls and gives a result only when both
 * succeed.
 */
#include "acknowledged_bytes.h"

#include <cstddef>

#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace corvane::net {

std::optional<AcknowledgedBytes> acknowledgedBytes(qintptr descriptor)
{
    tcp_info info {};
    // Goes in as the buffer's size and comes back as the length filled, which the check below
    // needs.
    socklen_t size = sizeof(info);
    const int fd = int(descriptor);
    // Older systems fill less of the structure.
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0
        || size < offsetof(tcp_info, tcpi_bytes_acked) + sizeof(info.tcpi_bytes_acked))
        return std::nullopt;
    int queued = 0;
    if (ioctl(fd, SIOCOUTQ, &queued) != 0)
        return std::nullopt;
    return AcknowledgedBytes { qint64(info.tcpi_bytes_acked), qint64(queued) };
}

} // namespace corvane::net
