#pragma once

#include <QString>
#include <QtGlobal>

namespace corvane::net {

// The next connection waiting on a listening socket, taken without blocking.
// (QTcpServer's own accept takes a failure for lack of descriptors for every
// later "nothing waiting" too, and pauses after each of them.)
struct WaitingConnection {
    enum class Outcome {
        accepted, // descriptor: the connection's socket, non-blocking
        noneWaiting,
        failed, // error: why (no descriptor left, most likely)
    };
    Outcome outcome = Outcome::noneWaiting;
    qintptr descriptor = -1;
    QString error;

    static WaitingConnection take(qintptr listeningDescriptor);
    // A connection waits to be taken (without taking it).
    static bool isWaiting(qintptr listeningDescriptor);
};

} // namespace corvane::net
