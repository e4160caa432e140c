#pragma once

#include <QCoroTask>

#include <chrono>

namespace corvane::remote {

// Whether something accepts a TCP connection on 127.0.0.1 at the port within
// the limit. The connection is closed at once.
QCoro::Task<bool> loopbackPortAnswers(quint16 port, std::chrono::milliseconds limit);

// Whether a server could listen on 127.0.0.1 at the port now: a socket
// bound there as a server binds it (SO_REUSEADDR, so that connections of an
// earlier listener that are closing do not count) and closed at once. A
// listener on 127.0.0.1, on every IPv4 address or on every address with
// IPv4 (dual stack) takes the port; one on IPv6 only does not.
bool loopbackPortIsFree(quint16 port);

} // namespace corvane::remote
