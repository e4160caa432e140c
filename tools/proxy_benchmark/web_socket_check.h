#pragma once

#include <QObject>
#include <QString>

#include <chrono>

namespace corvane::benchmark {

// Many WebSocket pairs at once through a proxy to the upstream's echo: each
// client sends numbered text and binary messages and checks that every one
// comes back, whole and in order.
struct WebSocketResult {
    int pairs = 0;
    int opened = 0;
    qint64 sent = 0;
    qint64 echoed = 0; // back whole and in order
    qint64 lost = 0; // never came back
    qint64 reordered = 0; // came back out of order or changed
    double seconds = 0;
};

class WebSocketCheck final {
public:
    // Runs its own event loop until every message is back or the limit.
    static WebSocketResult run(
        quint16 port, const QString& path, int pairs, int messagesPerPair, std::chrono::milliseconds limit);
};

} // namespace corvane::benchmark
