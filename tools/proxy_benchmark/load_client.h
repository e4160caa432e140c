#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <vector>

namespace corvane::benchmark {

// An HTTP/1.1 load generator on epoll (plain sockets, no event loop of
// Qt's), so that the client costs as little as it can next to the server it
// measures. Every connection is kept alive; answers are parsed with the
// app's own response parser.
struct LoadResult {
    qint64 answered = 0; // complete answers with status 200
    qint64 failed = 0; // other statuses, broken or missing answers
    qint64 bodyBytes = 0;
    double seconds = 0; // from the first request to the last answer
    std::vector<double> latenciesMs; // one per answer

    double percentile(double fraction) const; // of latenciesMs
    // Takes another run's figures in (as one longer run).
    void add(const LoadResult& other);
    double requestsPerSecond() const { return seconds > 0 ? double(answered) / seconds : 0; }
};

class LoadClient final {
public:
    // Requests on `connections` connections, each sending its next request
    // when the previous one is answered, until `duration` has passed or
    // each connection has sent `requestsPerConnection` (0: no count).
    static LoadResult closedLoop(quint16 port, const QByteArray& path, int connections,
        std::chrono::milliseconds duration, qint64 requestsPerConnection = 0);
    // Opens every connection first, then sends one request on each at once
    // and waits for every answer, at most `limit`.
    static LoadResult burst(quint16 port, const QByteArray& path, int connections, std::chrono::milliseconds limit);
};

} // namespace corvane::benchmark
