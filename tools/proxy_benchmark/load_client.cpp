/*
 * Puts HTTP GET load on a loopback port and measures how fast the answers come, with all
 * connections served by one epoll loop on the calling thread. Both kinds of load build a Runner,
 * which starts the connects, and call connectAll before the first sendOn. From then on poll reads
 * the answers and hands each complete one to a callback that records it and, in the closed loop,
 * sends the next request. A connection that breaks never reaches the callback: the Runner counts
 * it, and that count is added to the result at the end.
 */
#include "load_client.h"

#include "net/http_response_parser.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::benchmark {

namespace {

using Clock = std::chrono::steady_clock;

// State of one socket. waiting holds from sendOn until the answer is complete or the connection
// dies. A dead connection keeps its fd, which the Runner's destructor closes.
struct Connection {
    int fd = -1;
    bool connected = false;
    bool waiting = false; // a request is out
    bool dead = false;
    qint64 sent = 0;
    Clock::time_point sentAt;
    std::unique_ptr<net::HttpResponseParser> parser;
    int status = 0;
};

// Returns a socket whose connect may still be under way, or -1 if it failed at once. The outcome
// of a pending connect shows up later, in poll.
int openSocket(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Without this, small writes could be held back by Nagle's algorithm and distort the
    // latencies.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A non-blocking connect normally ends with EINPROGRESS, so only other errors count as
    // failure.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The driver of both kinds of load: one epoll loop over all connections.
class Runner {
public:
    // The request is built once and shared by all connections. The vector gets its full size here
    // and never grows, so indexes and references into it stay valid.
    Runner(quint16 port, QByteArray path, int connections)
        : m_request("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n")
        , m_epoll(::epoll_create1(EPOLL_CLOEXEC))
        , m_connections(std::size_t(connections))
    {
        for (std::size_t i = 0; i < m_connections.size(); ++i) {
            Connection& connection = m_connections[i];
            connection.parser = std::make_unique<net::HttpResponseParser>(64 * 1024);
            connection.fd = openSocket(port);
            if (connection.fd < 0) {
                connection.dead = true;
                continue;
            }
            // EPOLLOUT reports the end of the connect. poll drops it afterwards, because a
            // connected socket is nearly always writable and would wake the loop without pause.
            epoll_event event {};
            event.events = EPOLLIN | EPOLLOUT;
            event.data.u64 = i;
            ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, connection.fd, &event);
        }
    }

    ~Runner()
    {
        for (Connection& connection : m_connections) {
            if (connection.fd >= 0)
                ::close(connection.fd);
        }
        ::close(m_epoll);
    }

    // Runs until every connection is connected (or dead), or the deadline.
    bool connectAll(Clock::time_point deadline)
    {
        // Dead connections count as settled, so true does not mean that every connection is
        // usable. False means that some were still pending at the deadline.
        while (Clock::now() < deadline) {
            const bool all = std::all_of(m_connections.cbegin(), m_connections.cend(),
                [](const Connection& connection) { return connection.connected || connection.dead; });
            if (all)
                return true;
            poll(deadline, false);
        }
        return false;
    }

    // Expects no other request to be out on this connection, since there is one sentAt and one
    // status for each. On a dead connection it does nothing and sent stays as it was, which burst
    // relies on.
    void sendOn(std::size_t index)
    {
        Connection& connection = m_connections[index];
        if (connection.dead)
            return;
        connection.parser->expectAnswer(false);
        connection.status = 0;
        // The clock starts before the write, so the latency includes the time spent in send.
        connection.sentAt = Clock::now();
        // Set before writing: if send fails, markDead sees a request out and counts it as failed.
        connection.waiting = true;
        ++connection.sent;
        const char* data = m_request.constData();
        qsizetype left = m_request.size();
        while (left > 0) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would
            // end the process.
            const ssize_t written = ::send(connection.fd, data, size_t(left), MSG_NOSIGNAL);
            if (written < 0) {
                if (errno == EAGAIN)
                    continue; // a request this small fits; spin in the rare case it does not
                markDead(index);
                return;
            }
            data += written;
            left -= written;
        }
    }

    // One round of waiting; answers complete go to onAnswer.
    template <typename OnAnswer> void poll(Clock::time_point deadline, bool readAnswers, OnAnswer onAnswer)
    {
        // The wait is cut to 0 to 100 ms: with 2500 ms left it is 100, with the deadline passed it
        // is 0. Callers therefore get to check their own end conditions at least every 100 ms when
        // nothing arrives.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        epoll_event events[256];
        // Takes at most 256 events; sockets beyond that stay ready for the next round. An
        // interrupted wait returns -1, the loop below is skipped and the caller simply polls
        // again.
        const int ready = ::epoll_wait(m_epoll, events, 256, int(std::clamp<qint64>(wait, 0, 100)));
        for (int i = 0; i < ready; ++i) {
            const std::size_t index = events[i].data.u64;
            Connection& connection = m_connections[index];
            if (connection.dead)
                continue;
            // The first event on a socket tells that the connect has ended, not that it worked;
            // SO_ERROR holds the result.
            if (!connection.connected && (events[i].events & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(connection.fd, SOL_SOCKET, SO_ERROR, &error, &length);
                if (error != 0) {
                    markDead(index);
                    continue;
                }
                connection.connected = true;
                epoll_event event {};
                event.events = EPOLLIN;
                event.data.u64 = index;
                ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, connection.fd, &event);
            }
            // Hang-ups and errors are read as well, so that recv reports them and the connection
            // is marked dead.
            if (readAnswers && (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
                readFrom(index, onAnswer);
        }
    }

    void poll(Clock::time_point deadline, bool readAnswers)
    {
        poll(deadline, readAnswers, [](std::size_t, bool, qint64) {});
    }

    std::vector<Connection>& connections() { return m_connections; }

    // May be called repeatedly; the first call counts. Clearing waiting lets the callers' busy
    // checks finish, and a connection that dies idle adds no failed request.
    void markDead(std::size_t index)
    {
        Connection& connection = m_connections[index];
        if (connection.dead)
            return;
        connection.dead = true;
        if (connection.waiting)
            ++m_failedMidRequest;
        connection.waiting = false;
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, connection.fd, nullptr);
    }

    qint64 failedMidRequest() const { return m_failedMidRequest; }

private:
    // Reads until the socket has nothing more. The callback may send on this same connection and
    // find it broken, which is why both loops check dead again.
    template <typename OnAnswer> void readFrom(std::size_t index, OnAnswer& onAnswer)
    {
        Connection& connection = m_connections[index];
        while (!connection.dead) {
            const ssize_t got = ::recv(connection.fd, m_buffer, sizeof m_buffer, 0);
            if (got < 0 && errno == EAGAIN)
                return;
            // Zero means that the peer has closed the connection.
            if (got <= 0) {
                markDead(index);
                return;
            }
            QByteArrayView data(m_buffer, got);
            // One read can take several parse steps. If parse uses 120 of 300 bytes, the next pass
            // goes on with the other 180.
            while (!data.isEmpty() && !connection.dead) {
                qsizetype used = 0;
                const auto result = connection.parser->parse(data, &used);
                data = data.sliced(used);
                // The body is taken out after each step and only its size is kept, so bodies do
                // not pile up in memory.
                const qint64 bodyBytes = connection.parser->takeBody().size();
                m_bodyBytes += bodyBytes;
                if (result == net::HttpResponseParser::Result::headComplete) {
                    connection.status = connection.parser->head().status;
                } else if (result == net::HttpResponseParser::Result::messageComplete) {
                    // Cleared before the callback, which may send the next request and set it
                    // again; the other way round that new request would be forgotten.
                    connection.waiting = false;
                    onAnswer(index, connection.status == 200,
                        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - connection.sentAt).count());
                } else if (result == net::HttpResponseParser::Result::failed) {
                    markDead(index);
                }
            }
        }
    }

public:
    qint64 m_bodyBytes = 0;

private:
    QByteArray m_request;
    int m_epoll;
    std::vector<Connection> m_connections;
    qint64 m_failedMidRequest = 0;
    // Large enough that the Runner belongs on the heap, where both callers create it.
    char m_buffer[256 * 1024];
};

} // namespace

// Nearest rank on a sorted copy: for 0.5 of 5 values, ceil(2.5) - 1 = 2, the third smallest. The
// clamp keeps a fraction of 0 at the first value, and no values give 0.
double LoadResult::percentile(double fraction) const
{
    if (latenciesMs.empty())
        return 0;
    std::vector<double> sorted = latenciesMs;
    std::sort(sorted.begin(), sorted.end());
    const auto at
        = std::size_t(std::clamp(std::ceil(fraction * double(sorted.size())) - 1, 0.0, double(sorted.size() - 1)));
    return sorted[at];
}

// Seconds add up, so the rate is that of both runs in a row: 1000 answers in 1 s and 1000 in 3 s
// make 500 requests per second. Percentiles are then taken over the pooled latencies.
void LoadResult::add(const LoadResult& other)
{
    answered += other.answered;
    failed += other.failed;
    bodyBytes += other.bodyBytes;
    seconds += other.seconds;
    latenciesMs.insert(latenciesMs.end(), other.latenciesMs.cbegin(), other.latenciesMs.cend());
}

LoadResult LoadClient::closedLoop(quint16 port, const QByteArray& path, int connections,
    std::chrono::milliseconds duration, qint64 requestsPerConnection)
{
    auto runner = std::make_unique<Runner>(port, path, connections);
    LoadResult result;
    if (!runner->connectAll(Clock::now() + std::chrono::seconds(10))) {
        result.failed = connections;
        return result;
    }
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + duration;
    for (std::size_t i = 0; i < runner->connections().size(); ++i)
        runner->sendOn(i);
    bool sending = true;
    // Runs inside poll. An answer with another status counts as failed and leaves no latency, but
    // the connection carries on with its next request.
    const auto onAnswer = [&](std::size_t index, bool ok, qint64 nanoseconds) {
        if (ok) {
            ++result.answered;
            result.latenciesMs.push_back(double(nanoseconds) / 1e6);
        } else {
            ++result.failed;
        }
        const Connection& connection = runner->connections()[index];
        // With a count of 3, sent is 1 at the first answer and 2 at the second, so both send
        // again; at the third it is 3 and the connection rests.
        if (sending && (requestsPerConnection == 0 || connection.sent < requestsPerConnection))
            runner->sendOn(index);
    };
    // After the time is up, answers still due are waited for (a little).
    const Clock::time_point hardEnd = end + std::chrono::seconds(10);
    Clock::time_point last = start;
    while (Clock::now() < hardEnd) {
        if (sending && Clock::now() >= end)
            sending = false;
        // Nothing is waiting once every connection has reached its count, has died, or got its
        // last answer after sending stopped.
        const bool busy = std::any_of(runner->connections().cbegin(), runner->connections().cend(),
            [](const Connection& connection) { return connection.waiting; });
        if (!busy)
            break;
        runner->poll(sending ? end : hardEnd, true, onAnswer);
        last = Clock::now();
    }
    result.failed += runner->failedMidRequest();
    result.bodyBytes = runner->m_bodyBytes;
    result.seconds = std::chrono::duration<double>(last - start).count();
    return result;
}

LoadResult LoadClient::burst(quint16 port, const QByteArray& path, int connections, std::chrono::milliseconds limit)
{
    auto runner = std::make_unique<Runner>(port, path, connections);
    LoadResult result;
    if (!runner->connectAll(Clock::now() + std::chrono::seconds(20))) {
        result.failed = connections;
        return result;
    }
    // Connecting is over by now and is not in the figures. Answers are read only after all
    // requests are out, so the first latencies include the rest of the sending loop.
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < runner->connections().size(); ++i)
        runner->sendOn(i);
    Clock::time_point last = start;
    const auto onAnswer = [&](std::size_t, bool ok, qint64 nanoseconds) {
        if (ok) {
            ++result.answered;
            result.latenciesMs.push_back(double(nanoseconds) / 1e6);
        } else {
            ++result.failed;
        }
        // Moves only with an answer, so waiting out the limit for a missing one does not lengthen
        // the measured time.
        last = Clock::now();
    };
    const Clock::time_point end = start + limit;
    while (Clock::now() < end) {
        const bool busy = std::any_of(runner->connections().cbegin(), runner->connections().cend(),
            [](const Connection& connection) { return connection.waiting; });
        if (!busy)
            break;
        runner->poll(end, true, onAnswer);
    }
    // Each failed connection falls in one group: still waiting at the limit, dead before it could
    // send, or broken with its request out, which the Runner counted. With 3, 2 and 1 of these,
    // failed grows by 6.
    for (const Connection& connection : runner->connections())
        result.failed += connection.waiting || (connection.dead && connection.sent == 0) ? 1 : 0;
    result.failed += runner->failedMidRequest();
    result.seconds = std::chrono::duration<double>(last - start).count();
    return result;
}

} // namespace corvane::benchmark
