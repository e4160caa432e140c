/*
 * Plays the HTTP and WebSocket server behind the proxy, well-behaved or not, as a list of plans
 * dictates. The server object accepts connections on localhost and gives each request head the
 * next plan, in one sequence shared by all connections. A connection parses its input, queues the
 * requests and answers them one at a time, in order; an accepted upgrade turns it into a frame
 * echo instead. An answer generates its wire bytes piece by piece, and the connection pulls them
 * as the socket drains, so an endless body needs no endless buffer. A connection that has ended
 * deletes itself.
 */
#include "upstream_stand_in.h"

#include "net/http_request_parser.h"
#include "net/web_socket_frames.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>

#include <sys/socket.h>

namespace corvane::fuzz {

namespace {

// Once this much is unsent, pump() stops until bytesWritten calls it again; without the bound an
// endless body would fill memory.
constexpr qint64 writeAhead = 256 * 1024;
constexpr qsizetype piece = 16 * 1024;
constexpr int answerDelaysMs[4] = { 0, 2, 20, 150 };

// One answer as it goes out: its head, then its body in its framing, cut
// where the plan says.
class Answer {
public:
    enum class Framing { raw, chunked, frames };
    // The order counts: endingOf() casts a remainder of 0 to 3 to these values.
    enum class Ending { whole, close, reset, stall };

    QByteArray head;
    // Body bytes still to send, without chunk or frame overhead.
    qint64 bodyLeft = 0; // -1: no end
    Framing framing = Framing::raw;
    qsizetype chunk = piece;
    bool closeAfter = false; // the end of the body is the connection's end
    Ending ending = Ending::whole;
    qint64 cutAt = -1; // wire bytes, -1: none

    // The next bytes for the wire (empty: the answer is out, or cut).
    QByteArray next()
    {
        // After a cut each call returns nothing, so a stalled answer can be pumped again without
        // sending more.
        if (m_cut)
            return {};
        QByteArray bytes;
        if (!m_headSent) {
            m_headSent = true;
            bytes = head;
        } else if (bodyLeft != 0) {
            // With 20000 bytes left and a chunk of 16384, the pieces are 16384 and then 3616
            // bytes. An endless body takes a full chunk each time and its -1 is left alone.
            const qsizetype size = bodyLeft < 0 ? chunk : qsizetype(std::min<qint64>(bodyLeft, qint64(chunk)));
            if (bodyLeft > 0)
                bodyLeft -= size;
            const QByteArray data(size, 'x');
            if (framing == Framing::chunked)
                bytes = QByteArray::number(size, 16) + "\r\n" + data + "\r\n";
            else if (framing == Framing::frames)
                bytes = net::WebSocketFrames::encode(net::WebSocketFrames::binary, data, false);
            else
                bytes = data;
        } else if (framing == Framing::chunked && !m_lastChunkSent) {
            // The flag lets the closing chunk out once; the call after it returns empty, which
            // tells pump() that the answer is complete.
            m_lastChunkSent = true;
            bytes = QByteArrayLiteral("0\r\n\r\n");
        }
        // The cut may fall inside a head, a chunk size or a frame. With cutAt 100 and 80 bytes
        // written, a piece of 50 is trimmed to 20. A cutAt of 0 trims the head away too, so
        // nothing is sent.
        if (cutAt >= 0 && m_written + bytes.size() >= cutAt) {
            bytes.truncate(qsizetype(cutAt - m_written));
            m_cut = true;
        }
        m_written += bytes.size();
        return bytes;
    }
    bool isCut() const { return m_cut; }

private:
    bool m_headSent = false;
    bool m_lastChunkSent = false;
    bool m_cut = false;
    qint64 m_written = 0;
};

Answer::Ending endingOf(const UpstreamPlan& plan)
{
    return Answer::Ending(plan.ending % 4);
}

// The remainder of plan.ending by 4 picks the ending and the quotient picks the place. An ending
// of 130 is a reset (remainder 2) with share 32; for a head and body of 1024 bytes together, the
// cut comes at 1024 * 32 / 64 = 512.
void cutWhere(Answer& answer, const UpstreamPlan& plan)
{
    answer.ending = endingOf(plan);
    if (answer.ending == Answer::Ending::whole)
        return;
    const int share = plan.ending / 4;
    if (answer.bodyLeft < 0) {
        // An endless body has no total to take a share of, so the cut is a power of two, from 1
        // byte up to 32 MiB.
        answer.cutAt = qint64(1) << (share % 26);
        return;
    }
    // Chunk and frame overhead is not counted, so in those framings the cut comes somewhat earlier
    // than the share suggests.
    const qint64 total = answer.head.size() + answer.bodyLeft;
    answer.cutAt = total * share / 64;
}

QByteArray lengthHead(qint64 length, const QByteArray& type = QByteArrayLiteral("application/octet-stream"))
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(length)
        + "\r\n\r\n";
}

Answer httpAnswer(const UpstreamPlan& plan, bool headRequest)
{
    Answer answer;
    // A power of two from 1 KiB to 8 MiB; a size of 3 gives 8 KiB.
    const qint64 large = qint64(1) << (10 + plan.size % 14);
    switch (plan.kind % 12) {
    case 0:
        answer.head = lengthHead(plan.size);
        answer.bodyLeft = plan.size;
        break;
    case 1:
        answer.head = lengthHead(large);
        answer.bodyLeft = large;
        break;
    case 2:
        answer.head = QByteArrayLiteral("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        answer.bodyLeft = large;
        answer.framing = Answer::Framing::chunked;
        // The added 1 keeps the chunk from being empty: a chunk of size 0 would end the body
        // early.
        answer.chunk = 1 + plan.size * 64;
        break;
    case 3:
        answer.head = QByteArrayLiteral("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        answer.bodyLeft = large;
        // With neither a length nor chunks, only the close tells the reader that the body is over.
        answer.closeAfter = true;
        break;
    case 4:
        answer.head = QByteArrayLiteral("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        answer.bodyLeft = -1;
        answer.framing = Answer::Framing::chunked;
        break;
    case 5:
        answer.head = QByteArrayLiteral("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        answer.bodyLeft = -1;
        answer.closeAfter = true;
        break;
    case 6:
        break; // no answer: the caller holds the request
    case 7: {
        const qint64 size = qint64(1) << (6 + plan.size % 18);
        answer.bodyLeft = size;
        // The page comes chunked for an odd size and with a length for an even one, so the proxy
        // meets HTML in both framings.
        if (plan.size % 2 == 1) {
            answer.head = QByteArrayLiteral(
                "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nTransfer-Encoding: chunked\r\n\r\n");
            answer.framing = Answer::Framing::chunked;
        } else {
            // The 6 extra bytes are the "<head>" sent along with the head; bodyLeft counts only
            // what follows it. A size of 4 states 1030 and leaves 1024.
            answer.head = lengthHead(size + 6, QByteArrayLiteral("text/html"));
            answer.head += "<head>";
        }
        break;
    }
    case 8:
        // An interim answer goes first, so the reader has to skip it and take the second head as
        // the real one.
        answer.head = "HTTP/1.1 100 Continue\r\n\r\n" + lengthHead(plan.size);
        answer.bodyLeft = plan.size;
        break;
    case 9: {
        static const char* const heads[] = {
            "HTTP/1.1 204 No Content\r\n\r\n",
            "HTTP/1.1 304 Not Modified\r\nContent-Length: 10\r\n\r\n",
            "HTTP/1.1 302 Found\r\nLocation: /login?to=%2F\r\nContent-Length: 0\r\n\r\n",
            "HTTP/1.1 301 Moved\r\nLocation: http://127.0.0.1:9400/elsewhere\r\nContent-Length: 0\r\n\r\n",
        };
        // bodyLeft stays 0, also for the 304 that states a length: such an answer ends at its
        // blank line.
        answer.head = heads[plan.size % 4];
        break;
    }
    case 10: {
        static const char* const heads[] = {
            "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
            "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 7\r\n\r\n",
            "garbage\r\n\r\n",
            "HTTP/1.1 99999 Odd\r\n\r\n",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
            "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n",
            "HTTP/1.1 200 OK\r\nX: \x01\x7f\r\n folded\r\nContent-Length: 0\r\n\r\n",
        };
        // The remainder picks the malformed head and the quotient the number of raw bytes after
        // it: a size of 13 takes entry 5 and sends 1 byte.
        answer.head = heads[plan.size % 8];
        answer.bodyLeft = plan.size / 8;
        break;
    }
    default:
        // States twice the length it sends and then closes, so the body ends short of its
        // Content-Length.
        answer.head = lengthHead(2 * large);
        answer.bodyLeft = large;
        answer.closeAfter = true;
        break;
    }
    // An answer to HEAD keeps its headers. Framing goes back to raw because next() would otherwise
    // still send the closing chunk. Malformed answers are left as they are.
    if (headRequest && plan.kind % 12 != 10) {
        answer.bodyLeft = 0;
        answer.framing = Answer::Framing::raw;
        answer.closeAfter = false;
    }
    // Comes last, since the place of the cut depends on the final head and body length.
    cutWhere(answer, plan);
    return answer;
}

} // namespace

// One connection of the proxy to the stand-in.
class StandInConnection final : public QObject {
public:
    StandInConnection(QTcpSocket* socket, std::function<UpstreamPlan()> nextPlan, QObject* parent)
        : QObject(parent)
        , m_socket(socket)
        , m_nextPlan(std::move(nextPlan))
        , m_parser(64 * 1024, 64 * 1024)
    {
        // The socket now belongs to the connection and is deleted with it.
        m_socket->setParent(this);
        // With streaming on, the parser reports a head before its body is read, which makes an
        // early answer possible.
        m_parser.setBodyStreaming([](const net::HttpRequest&) { return true; });
        connect(m_socket, &QTcpSocket::readyRead, this, &StandInConnection::readInput);
        connect(m_socket, &QTcpSocket::bytesWritten, this, &StandInConnection::pump);
        connect(m_socket, &QTcpSocket::disconnected, this, &StandInConnection::end);
        connect(m_socket, &QTcpSocket::errorOccurred, this, &StandInConnection::end);
    }

    // A stalled or held answer still counts as busy, because m_answer stays set until the
    // connection ends. A kept-alive connection with nothing to answer does not.
    bool busy() const { return !m_ended && (m_answer || !m_waiting.empty() || m_webSocket); }

private:
    struct Waiting {
        UpstreamPlan plan;
        bool headRequest = false;
        bool ready = false; // its body is read (or it is answered early)
    };

    void readInput()
    {
        if (m_ended)
            return;
        m_input += m_socket->readAll();
        // After an upgrade the bytes are frames, which the HTTP parser must not see.
        if (m_webSocket) {
            echoFrames();
            return;
        }
        while (!m_ended && !m_input.isEmpty()) {
            qsizetype used = 0;
            const net::HttpRequestParser::Result result = m_parser.parse(m_input, &used);
            m_input.remove(0, used);
            (void)m_parser.takeStreamedBody();
            if (result == net::HttpRequestParser::Result::failed) {
                m_socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                m_socket->disconnectFromHost();
                m_ended = true;
                return;
            }
            if (result == net::HttpRequestParser::Result::headComplete) {
                // The plan is drawn when the head arrives, so requests take plans in the order of
                // their heads, not of their answers.
                const UpstreamPlan plan = m_nextPlan();
                if (m_parser.isWebSocketUpgrade()) {
                    // Leaves the loop, because what remains in m_input may already be frames.
                    upgrade(plan);
                    return;
                }
                // One number holds three choices. A kind of 37 gives answer 1 (37 % 12), sent
                // before the request body is read (37 / 12 = 3, odd), after a 2 ms delay (37 / 24
                // = 1).
                m_waiting.push_back({ plan, m_parser.request().method == "HEAD", (plan.kind / 12) % 2 == 1 });
            } else if (result == net::HttpRequestParser::Result::messageComplete) {
                (void)m_parser.takeRequest();
                // The request whose body this was: the last one not ready.
                for (auto it = m_waiting.rbegin(); it != m_waiting.rend(); ++it) {
                    // A request answered early is ready from the start, so the end of its body may
                    // find nothing to mark.
                    if (!it->ready) {
                        it->ready = true;
                        break;
                    }
                }
            } else if (used == 0) {
                // No progress: the rest stays in m_input until more bytes arrive.
                break;
            }
        }
        startNext();
        pump();
    }

    void startNext()
    {
        // Pipelined requests are answered strictly in order: one that is not ready holds back
        // those behind it.
        if (m_answer || m_waiting.empty() || !m_waiting.front().ready)
            return;
        const Waiting next = m_waiting.front();
        m_waiting.pop_front();
        if (next.plan.kind % 12 == 6) {
            // Never answered: the connection is held.
            m_answer = Answer {};
            // A cut at 0 makes the first next() return nothing and report the cut, so pump() stops
            // there and m_answer keeps later requests waiting.
            m_answer->cutAt = 0;
            m_answer->ending = Answer::Ending::stall;
            return;
        }
        m_answer = httpAnswer(next.plan, next.headRequest);
        const int delayMs = answerDelaysMs[(next.plan.kind / 24) % 4];
        if (delayMs > 0) {
            m_delayed = true;
            // The timer is bound to this object, so it does not fire after the connection is
            // deleted.
            QTimer::singleShot(delayMs, this, [this] {
                m_delayed = false;
                pump();
            });
        }
    }

    void upgrade(const UpstreamPlan& plan)
    {
        const QByteArray key = m_parser.request().header("sec-websocket-key");
        QByteArray accepted = net::WebSocketFrames::acceptKey(key);
        Answer answer;
        // Upgrades read the kind modulo 6: 0 only accepts and echoes, 1 adds endless frames, 2 one
        // large message, 3 refuses, 4 stays silent and 5 sends an accept value that does not
        // depend on the key.
        switch (plan.kind % 6) {
        case 3:
            answer.head = QByteArrayLiteral("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
            m_answer = answer;
            pump();
            return;
        case 4:
            m_webSocket = true; // no answer: held until the proxy gives up
            return;
        case 5:
            accepted = QByteArrayLiteral("d3Jvbmc=");
            break;
        default:
            break;
        }
        // Set before pump(), which otherwise would go on to the next HTTP request once the answer
        // is out.
        m_webSocket = true;
        answer.head = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: "
            + accepted + "\r\n\r\n";
        answer.framing = Answer::Framing::frames;
        if (plan.kind % 6 == 1)
            answer.bodyLeft = -1;
        if (plan.kind % 6 == 2) {
            // From 1 KiB to 16 MiB, built as a single frame; a size of 10 gives 1 MiB.
            answer.bodyLeft = qint64(1) << (10 + plan.size % 15);
            answer.chunk = qsizetype(answer.bodyLeft); // one message
        }
        cutWhere(answer, plan);
        m_answer = answer;
        pump();
        // Frames that came together with the upgrade request are already in m_input and will raise
        // no readyRead of their own. The 101 head has to go out before their echo.
        echoFrames();
    }

    void echoFrames()
    {
        while (!m_ended && !m_input.isEmpty()) {
            net::WebSocketFrames::Frame frame;
            QString error;
            // The proxy is the client here, so its frames must be masked; those sent back are not.
            const qsizetype used = net::WebSocketFrames::read(m_input, true, 64 * 1024 * 1024, &frame, &error);
            if (used == 0)
                return;
            if (used < 0) {
                m_socket->abort();
                end();
                return;
            }
            m_input.remove(0, used);
            if (frame.opcode == net::WebSocketFrames::close) {
                m_socket->write(net::WebSocketFrames::encode(net::WebSocketFrames::close, frame.payload, false));
                m_socket->disconnectFromHost();
                return;
            }
            // Echoed between the stand-in's own frames, never inside one.
            if (!m_answer || m_answer->isCut() || m_answer->bodyLeft == 0)
                m_socket->write(net::WebSocketFrames::encode(frame.opcode, frame.payload, false, frame.fin));
        }
    }

    void pump()
    {
        while (!m_ended && !m_delayed && m_answer && m_socket->bytesToWrite() < writeAhead) {
            // The answer's state is copied before the write, since end() resets m_answer if a
            // socket signal runs it meanwhile.
            const QByteArray bytes = m_answer->next();
            const bool cut = m_answer->isCut();
            const Answer::Ending ending = m_answer->ending;
            const bool close = m_answer->closeAfter;
            if (!bytes.isEmpty()) {
                m_socket->write(bytes);
                if (m_ended)
                    return;
                // Goes on until next() returns nothing, which marks the end of the answer.
                if (!cut)
                    continue;
            }
            if (cut) {
                if (ending == Answer::Ending::close) {
                    // Sends what is still buffered before closing, unlike the reset below.
                    m_socket->disconnectFromHost();
                } else if (ending == Answer::Ending::reset) {
                    // Lingering for zero seconds makes the close send a TCP reset instead of an
                    // orderly end. It must be set while the descriptor is still open, so before
                    // abort().
                    const linger immediately { 1, 0 };
                    ::setsockopt(
                        int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately);
                    m_socket->abort();
                    end();
                }
                // Stalled, or never answered: the proxy has to end it.
                return;
            }
            // The answer is out whole.
            m_answer.reset();
            // An upgraded connection stays open for the echo after its own frames are out.
            if (m_webSocket)
                return;
            if (close) {
                m_socket->disconnectFromHost();
                return;
            }
            startNext();
        }
    }

    // May run more than once, as both disconnected and errorOccurred lead here; each step can be
    // repeated. Deletion is deferred because a socket signal or pump() may still be on the stack.
    void end()
    {
        m_ended = true;
        m_answer.reset();
        m_waiting.clear();
        m_webSocket = false;
        deleteLater();
    }

    QTcpSocket* m_socket;
    std::function<UpstreamPlan()> m_nextPlan;
    net::HttpRequestParser m_parser;
    QByteArray m_input;
    std::deque<Waiting> m_waiting;
    std::optional<Answer> m_answer;
    bool m_webSocket = false;
    bool m_delayed = false; // the answer waits for its delay
    bool m_ended = false;
};

UpstreamStandIn::UpstreamStandIn(QList<UpstreamPlan> plans)
    : m_plans(std::move(plans))
{
    // nextPlan() takes a remainder by the number of plans, so the list must not be empty.
    if (m_plans.isEmpty())
        m_plans.append(UpstreamPlan {});
    connect(&m_server, &QTcpServer::newConnection, this, &UpstreamStandIn::accept);
    // No port is given, so the system picks a free one.
    m_server.listen(QHostAddress::LocalHost);
}

UpstreamStandIn::~UpstreamStandIn() = default;

bool UpstreamStandIn::busy() const
{
    // Connections that have deleted themselves leave null pointers, which count as idle.
    return std::any_of(m_connections.cbegin(), m_connections.cend(),
        [](const QPointer<StandInConnection>& connection) { return connection && connection->busy(); });
}

void UpstreamStandIn::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Drops the entries of deleted connections, so the list does not grow with each reconnect.
        m_connections.removeIf([](const QPointer<StandInConnection>& known) { return known.isNull(); });
        m_connections.append(new StandInConnection(
            socket, [this] { return nextPlan(); }, this));
    }
}

UpstreamPlan UpstreamStandIn::nextPlan()
{
    // The plans repeat: with three of them, the fourth request gets the first again.
    return m_plans.at(m_next++ % m_plans.size());
}

} // namespace corvane::fuzz

#include "moc_upstream_stand_in.cpp"
