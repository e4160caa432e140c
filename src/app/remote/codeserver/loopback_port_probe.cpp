#include "loopback_port_probe.h"

#include "core/signal_wait.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::remote {

QCoro::Task<bool> loopbackPortAnswers(quint16 port, std::chrono::milliseconds limit)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    // The socket settles inside connectToHost() when the connect fails at
    // once. Otherwise this waits for it from the event loop: the socket ends
    // with this frame, which must not happen inside its own signal.
    const auto settled = [&socket] {
        return socket.state() == QAbstractSocket::ConnectedState || socket.state() == QAbstractSocket::UnconnectedState;
    };
    if (!settled())
        co_await core::waitForEitherSignal(&socket, &QTcpSocket::connected, &QTcpSocket::errorOccurred, limit);
    const bool answered = socket.state() == QAbstractSocket::ConnectedState;
    socket.abort();
    co_return answered;
}

bool loopbackPortIsFree(quint16 port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const int reuse = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return bound;
}

} // namespace corvane::remote
