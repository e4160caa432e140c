#pragma once

#include <QString>

class QTcpSocket;

namespace corvane::net {

// Connects the socket and switches off the delay of small writes (Nagle's
// algorithm) once it is connected: a request's head and body, or two
// WebSocket frames in a row, then never wait for the peer's acknowledgement.
// (Set before the connect, the option is lost: the socket has no system
// socket yet.) A QSslSocket connects encrypted, checking the host's
// certificate.
void connectWithLowDelay(QTcpSocket& socket, const QString& host, quint16 port);

} // namespace corvane::net
