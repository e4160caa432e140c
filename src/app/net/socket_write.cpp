/*
 * Tries one non-blocking send of both parts together on the socket's descriptor, then queues
 * whatever was not sent, in order, in the socket itself. The one-part overload is the two-part one
 * with an empty second part.
 */
#include "socket_write.h"

#include <QTcpSocket>

#include <cerrno>

#include <sys/socket.h>
#include <sys/uio.h>

namespace corvane::net {

void writeThrough(QTcpSocket& socket, QByteArrayView data)
{
    writeThrough(socket, data, {});
}

void writeThrough(QTcpSocket& socket, QByteArrayView first, QByteArrayView second)
{
    // After the swap, an empty first means that both are empty, so parts[0] below has bytes.
    if (first.isEmpty())
        std::swap(first, second);
    if (first.isEmpty())
        return;
    // Bytes still in the socket's buffer must leave first, or these would overtake them.
    if (socket.bytesToWrite() == 0 && socket.state() == QAbstractSocket::ConnectedState) {
        const qintptr descriptor = socket.socketDescriptor();
        if (descriptor >= 0) {
            iovec parts[2] = { { const_cast<char*>(first.data()), size_t(first.size()) },
                { const_cast<char*>(second.data()), size_t(second.size()) } };
            msghdr message {};
            message.msg_iov = parts;
            message.msg_iovlen = second.isEmpty() ? 1 : 2;
            ssize_t sent = -1;
            do {
                sent = ::sendmsg(int(descriptor), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
            } while (sent < 0 && errno == EINTR);
            // A failure is left to the socket, which meets it again below
            // and reports it as it always does.
            if (sent > 0) {
                // With parts of 10 and 100 bytes and 30 sent, first becomes empty and second loses
                // 20.
                const qsizetype fromFirst = std::min<qsizetype>(sent, first.size());
                first = first.sliced(fromFirst);
                second = second.sliced(std::min<qsizetype>(sent - fromFirst, second.size()));
            }
        }
    }
    if (!first.isEmpty())
        socket.write(first.data(), first.size());
    if (!second.isEmpty())
        socket.write(second.data(), second.size());
}

} // namespace corvane::net
