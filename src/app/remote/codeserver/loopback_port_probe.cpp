#include "loopback_port_probe.h"

#include "core/signal_wait.h"

#include <QHostAddress>
#include <QTcpSocket>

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

} // namespace corvane::remote
