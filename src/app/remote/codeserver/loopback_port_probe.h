#pragma once

#include <QCoroTask>

#include <chrono>

namespace corvane::remote {

// Whether something accepts a TCP connection on 127.0.0.1 at the port within
// the limit. The connection is closed at once.
QCoro::Task<bool> loopbackPortAnswers(quint16 port, std::chrono::milliseconds limit);

} // namespace corvane::remote
