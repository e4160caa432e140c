/*
 * Binds the socket to a loopback port that the system picks, and ends the program when it cannot.
 */
#include "refusing_port.h"

#include <QHostAddress>

namespace corvane::testing {

RefusingPort::RefusingPort()
{
    if (!m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress))
        qFatal("RefusingPort: cannot bind a loopback port: %s", qPrintable(m_socket.errorString()));
}

} // namespace corvane::testing
