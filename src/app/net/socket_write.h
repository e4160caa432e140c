#pragma once

#include <QByteArrayView>

class QTcpSocket;

namespace corvane::net {

// Writes bytes on a connected socket, in order with everything written
// before: straight to the system while nothing waits in the socket's own
// buffer (no buffer chunk, no write notifier switched on and off, no extra
// turn of the event loop), and through QTcpSocket::write() for whatever the
// system does not take at once, and on any trouble. Bytes sent straight give
// no bytesWritten() signal.
void writeThrough(QTcpSocket& socket, QByteArrayView data);
// The same for two parts in a row (a head and a body), in one system call.
void writeThrough(QTcpSocket& socket, QByteArrayView first, QByteArrayView second);

} // namespace corvane::net
