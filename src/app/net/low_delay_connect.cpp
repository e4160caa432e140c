/*
 * Starts a connect, plain or encrypted by the socket's run-time type, without waiting for it to
 * finish.
 */
#include "low_delay_connect.h"

#include <QSslSocket>
#include <QTcpSocket>

namespace corvane::net {

void connectWithLowDelay(QTcpSocket& socket, const QString& host, quint16 port)
{
    // Hooked up before the connect starts, so the signal cannot be missed.
    QObject::connect(&socket, &QTcpSocket::connected, &socket,
        [&socket] { socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    if (auto* tls = qobject_cast<QSslSocket*>(&socket))
        tls->connectToHostEncrypted(host, port);
    else
        socket.connectToHost(host, port);
}

} // namespace corvane::net
