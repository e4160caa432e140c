#include "socket_write.h"

#include <QTcpSocket>

#include <cerrno>

#include <sys/socket.h>

namespace corvane::net {

void writeThrough(QTcpSocket& socket, QByteArrayView data)
{
    if (data.isEmpty())
        return;
    if (socket.bytesToWrite() == 0 && socket.state() == QAbstractSocket::ConnectedState) {
        const qintptr descriptor = socket.socketDescriptor();
        if (descriptor >= 0) {
            ssize_t sent = -1;
            do {
                sent = ::send(int(descriptor), data.data(), size_t(data.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            } while (sent < 0 && errno == EINTR);
            // A failure is left to the socket, which meets it again below
            // and reports it as it always does.
            if (sent > 0)
                data = data.sliced(sent);
        }
    }
    if (!data.isEmpty())
        socket.write(data.data(), data.size());
}

} // namespace corvane::net
