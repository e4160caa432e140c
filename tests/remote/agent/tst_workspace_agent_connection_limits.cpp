// The agent's server against clients that would lock everyone else out:
// connections that stay silent, connections left idle after one request, a
// client that reopens every connection it loses (a few, or a flood of them),
// pipelined requests to a code-server that never answers, idle WebSockets,
// and requests whose bodies or heads arrive a few bytes at a time, just above
// a minimum rate or at hundreds of KiB a second (start bodies and uploads to
// code-server), overview pages pipelined by the thousand and never read, and
// overview pages pipelined without end on every place, never read or read
// steadily at a few dozen KiB a second (also by a few clients more than the
// places, which queue for them again as soon as they are cut), and
// browser-like clients that read one overview page after another at
// 200 KiB/s, and dozens more clients than the places that each send one
// whole request and never read its answer. Each takes what it can at
// the agent's caps for open-file limits of 300 (14 connections) and 1024
// (256); a fresh client still gets /health at once. Among steady readers on
// every other place, a client at work keeps its place while the readers
// make room: a browser's connection kept alive and idle for seconds that
// now downloads fast, and a live WebSocket that is merely quiet (one whose
// client reads nothing of what it is sent goes first), also among readers
// that took their first pages fast. Among the last crowd a plain client
// that asks again after a 503 soon gets its page. And a burst of
// newcomers at the cap that send nothing, or the start of a request and
// then nothing, cuts no client at
// work (a quiet WebSocket, an upload under way); and a burst of ordinary
// clients, more than twice the cap, each asking for the overview page at
// once, gets every page whole.

#include "../../net/raw_http_client.h"
#include "agent_test_world.h"
#include "support/condition_wait.h"
#include "support/test_environment.h"
#include "support/wait_until.h"

#include "core/shell_quote.h"
#include "net/open_file_limit.h"
#include "remote/agent/workspace_agent_code_server_proxy.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace corvane;
using namespace corvane::remote;
using namespace corvane::testing;
using namespace std::chrono_literals;

namespace {

enum class Load {
    silent,
    oneRequestThenIdle,
    reopening,
    reopeningFlood,
    pipelinedToSilentUpstream,
    idleWebSockets,
    slowBodies,
    slowUploads,
    slowHeadsReopening,
    pipelinedOverviewsUnread,
    pipelinedWithoutEndUnread,
    pipelinedWithoutEndUnreadReopening,
    downloadPausedAmongPipelinedReopening,
    steadyReadersReopening,
    steadyReadersBeyondCapReopening,
    pageByPageReadersReopening,
    wholeHeadsUnreadReopening,
    keptAliveDownloadAmongSteadyReadersReopening,
    quietWebSocketAmongSteadyReadersReopening,
    webSocketReadingNothingAmongSteadyReadersReopening,
    keptAliveDownloadAmongReadersFastAtFirstReopening
};

// A client at work when the newcomers come.
enum class BusyClient { quietWebSocket, upload };

// code-server that takes every connection and never answers; each
// connection it takes is a line in the log.
const QByteArray kSilentCodeServer = "import sys, socket\n"
                                     "args = sys.argv[1:]\n"
                                     "host, port = args[args.index('--bind-addr') + 1].rsplit(':', 1)\n"
                                     "log = open(sys.argv[1], 'a')\n"
                                     "listener = socket.socket()\n"
                                     "listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
                                     "listener.bind((host, int(port)))\n"
                                     "listener.listen(1024)\n"
                                     "held = []\n"
                                     "while True:\n"
                                     "    connection, _ = listener.accept()\n"
                                     "    held.append(connection)\n"
                                     "    log.write('taken\\n')\n"
                                     "    log.flush()\n";

// code-server that accepts every WebSocket and then holds it, reading
// whatever comes.
const QByteArray kWebSocketCodeServer
    = "import sys, base64, hashlib, http.server\n"
      "args = sys.argv[1:]\n"
      "host, port = args[args.index('--bind-addr') + 1].rsplit(':', 1)\n"
      "class Handler(http.server.BaseHTTPRequestHandler):\n"
      "    protocol_version = 'HTTP/1.1'\n"
      "    def do_GET(self):\n"
      "        key = self.headers['Sec-WebSocket-Key'] + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11'\n"
      "        self.send_response(101)\n"
      "        self.send_header('Upgrade', 'websocket')\n"
      "        self.send_header('Connection', 'Upgrade')\n"
      "        self.send_header('Sec-WebSocket-Accept', "
      "base64.b64encode(hashlib.sha1(key.encode()).digest()).decode())\n"
      "        self.end_headers()\n"
      "        self.wfile.flush()\n"
      "        while self.rfile.read(1):\n"
      "            pass\n"
      "    def log_message(self, *args):\n"
      "        pass\n"
      "http.server.ThreadingHTTPServer.request_queue_size = 1024\n"
      "http.server.ThreadingHTTPServer((host, int(port)), Handler).serve_forever()\n";

// A socket connected to the port on 127.0.0.1 (at once: the listener's
// queue is long), its receive buffer set first where one is given; -1
// where that failed.
qintptr connectedSocket(quint16 port, std::optional<int> receiveBuffer = std::nullopt)
{
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return -1;
    if (receiveBuffer)
        ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &*receiveBuffer, sizeof *receiveBuffer);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// A steady reader's socket, connected here and then handed to Qt: its small
// receive buffer is set before the connection is made, so that the window it
// offers stays small from the start, and each portion read lets about as
// much more come (with a larger one the window opens in bursts, and the
// answers stand still in between).
qintptr smallWindowDescriptor(quint16 port)
{
    return connectedSocket(port, 4096);
}

// code-server that accepts every WebSocket and then sends binary frames of
// 64 KiB on it for as long as its client takes them.
const QByteArray kPushingWebSocketCodeServer
    = "import sys, base64, hashlib, http.server\n"
      "args = sys.argv[1:]\n"
      "host, port = args[args.index('--bind-addr') + 1].rsplit(':', 1)\n"
      "frame = bytes([0x82, 127]) + (65536).to_bytes(8, 'big') + b'x' * 65536\n"
      "class Handler(http.server.BaseHTTPRequestHandler):\n"
      "    protocol_version = 'HTTP/1.1'\n"
      "    def do_GET(self):\n"
      "        key = self.headers['Sec-WebSocket-Key'] + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11'\n"
      "        self.send_response(101)\n"
      "        self.send_header('Upgrade', 'websocket')\n"
      "        self.send_header('Connection', 'Upgrade')\n"
      "        self.send_header('Sec-WebSocket-Accept', "
      "base64.b64encode(hashlib.sha1(key.encode()).digest()).decode())\n"
      "        self.end_headers()\n"
      "        self.wfile.flush()\n"
      "        try:\n"
      "            while True:\n"
      "                self.wfile.write(frame)\n"
      "                self.wfile.flush()\n"
      "        except OSError:\n"
      "            pass\n"
      "    def log_message(self, *args):\n"
      "        pass\n"
      "http.server.ThreadingHTTPServer((host, int(port)), Handler).serve_forever()\n";

// The clients of one load. A reopening crowd opens a new connection for
// each one the server closes. A dripping crowd sends its request's start at
// once and then one piece on each connection every interval.
class Crowd final {
public:
    Crowd(quint16 port, QByteArray request, bool reopen)
        : m_port(port)
        , m_request(std::move(request))
        , m_reopen(reopen)
    {
    }
    // Its clients read (next to) nothing of the answers.
    void readNothing() { m_readNothing = true; }
    // Its clients send their request as soon as they are connected (so that
    // it waits whole in the system's queue), read nothing of the answers and
    // offer a small receive window (smallWindowDescriptor()). Each keeps one
    // request waiting for an answer all the time: the state of its
    // connection is looked at every interval, as a client that polls for
    // the peer's hang-up does, and once the server closed or reset it, or
    // the answer has begun to come (that connection is left open, its
    // answer unread: the server's close stays behind those bytes, never
    // seen), the client opens another.
    void keepOneRequestWaitingUnread(int intervalMs)
    {
        m_readNothing = true;
        m_keepsOneWaiting = true;
        QObject::connect(&m_watchTimer, &QTimer::timeout, &m_context, [this] {
            // Reopening adds to the list.
            const qsizetype count = qsizetype(m_sockets.size());
            for (qsizetype i = 0; i < count; ++i) {
                QTcpSocket* const socket = m_sockets[size_t(i)].get();
                if (socket->state() != QAbstractSocket::ConnectedState || socket->property("left").toBool())
                    continue;
                tcp_info info {};
                socklen_t length = sizeof info;
                if (::getsockopt(int(socket->socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
                    continue;
                int arrived = 0;
                if (info.tcpi_state != TCP_ESTABLISHED) {
                    QObject::disconnect(socket, &QTcpSocket::disconnected, nullptr, nullptr);
                    socket->abort();
                    onClosed();
                } else if (socket->bytesAvailable() > 0
                    || (::ioctl(int(socket->socketDescriptor()), FIONREAD, &arrived) == 0 && arrived > 0)) {
                    socket->setProperty("left", true);
                    QObject::disconnect(socket, &QTcpSocket::disconnected, nullptr, nullptr);
                    ++m_left;
                    openOne();
                }
            }
        });
        m_watchTimer.start(intervalMs);
    }
    // Connections left open with an answer unread.
    int left() const { return m_left; }
    // Its clients read the answers steadily, the portion every interval and
    // no more ahead (with a small receive window, smallWindowDescriptor()): each
    // connection's answers make progress out all the time, slowly.
    void readSteadily(qint64 portion, int intervalMs)
    {
        m_readPortion = portion;
        QObject::connect(&m_readTimer, &QTimer::timeout, &m_context, [this, portion] {
            for (const auto& socket : m_sockets) {
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->setProperty("read", socket->property("read").toLongLong() + socket->read(portion).size());
            }
        });
        m_readTimer.start(intervalMs);
    }
    // From now on, the steady readers read their portion every interval.
    void readEvery(int intervalMs) { m_readTimer.setInterval(intervalMs); }
    // Its clients ask for one answer at a time (the request they were given),
    // as a browser asks for one page after another over a link of a given
    // speed: each takes up to the portion every interval, as the bytes come,
    // and asks for the next as soon as the last has arrived whole (in its
    // system's buffers, read or not), so that between two answers its
    // connection has none on its way out, but only for a moment.
    void askOneAtATime(qint64 portion, int intervalMs)
    {
        m_readPortion = portion;
        m_oneAtATime = true;
        QObject::connect(&m_readTimer, &QTimer::timeout, &m_context, [this, portion] {
            for (const auto& socket : m_sockets) {
                m_pages[socket.get()].budget = portion;
                takeArrived(socket.get());
            }
        });
        m_readTimer.start(intervalMs);
        // What arrived is looked at often, as the system's buffers fill
        // without a sign to this process.
        QObject::connect(&m_askTimer, &QTimer::timeout, &m_context, [this] {
            for (const auto& socket : m_sockets)
                askForNext(socket.get());
        });
        m_askTimer.start(2);
    }
    Q_DISABLE_COPY_MOVE(Crowd)
    ~Crowd() { stop(); }

    void drip(const QByteArray& piece, int intervalMs)
    {
        QObject::connect(&m_dripTimer, &QTimer::timeout, &m_context, [this, piece] {
            for (const auto& socket : m_sockets) {
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write(piece);
            }
            ++m_drips;
        });
        m_dripTimer.start(intervalMs);
    }

    // Every interval, each connection that has sent what it was given is
    // given the batch again: a client that pipelines for as long as the
    // server reads. Its system takes little of the answers (a small receive
    // window), so that what the server's system takes is soon full too.
    void pipeline(const QByteArray& batch, int intervalMs)
    {
        m_smallWindow = true;
        QObject::connect(&m_dripTimer, &QTimer::timeout, &m_context, [this, batch] {
            bool allBackedUp = true;
            for (const auto& socket : m_sockets) {
                if (socket->state() != QAbstractSocket::ConnectedState)
                    continue;
                allBackedUp = allBackedUp && socket->bytesToWrite() > 0;
                if (socket->bytesToWrite() == 0)
                    socket->write(batch);
            }
            m_backedUpIntervals = allBackedUp ? m_backedUpIntervals + 1 : 0;
            ++m_drips;
        });
        m_dripTimer.start(intervalMs);
    }
    // Intervals in a row in which no connection had sent what it was
    // given: the server reads none of them.
    int backedUpIntervals() const { return m_backedUpIntervals; }

    void open(int count)
    {
        for (int i = 0; i < count; ++i)
            openOne();
    }
    void stop()
    {
        m_reopen = false;
        m_dripTimer.stop();
        m_readTimer.stop();
        m_askTimer.stop();
        m_watchTimer.stop();
        for (const auto& socket : m_sockets)
            socket->abort();
    }

    int opened() const { return int(m_sockets.size()); }
    // Pieces sent so far on each connection open all along (intervals, for
    // a pipelining crowd).
    int drips() const { return m_drips; }
    int connected() const
    {
        return int(std::count_if(m_sockets.cbegin(), m_sockets.cend(),
            [](const auto& socket) { return socket->state() == QAbstractSocket::ConnectedState; }));
    }
    // Connections that were open and then closed by the server.
    int closed() const { return m_closed; }
    // Connections still open that received the text.
    int openAndReceived(const QByteArray& text) const
    {
        return int(std::count_if(m_sockets.cbegin(), m_sockets.cend(), [&text](const auto& socket) {
            return socket->state() == QAbstractSocket::ConnectedState
                && socket->property("received").toByteArray().contains(text);
        }));
    }
    // Connections still open that hold bytes of an answer unread.
    int holdingUnread() const
    {
        return int(std::count_if(m_sockets.cbegin(), m_sockets.cend(), [](const auto& socket) {
            return socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() > 0;
        }));
    }
    // Connections still open that have read at least this much.
    int openAndRead(qint64 bytes) const
    {
        return int(std::count_if(m_sockets.cbegin(), m_sockets.cend(), [bytes](const auto& socket) {
            return socket->state() == QAbstractSocket::ConnectedState && socket->property("read").toLongLong() >= bytes;
        }));
    }
    // Connections still open that had at least this many answers whole.
    int openAndAnswered(int answers) const
    {
        return int(std::count_if(m_sockets.cbegin(), m_sockets.cend(), [this, answers](const auto& socket) {
            const auto pages = m_pages.find(socket.get());
            return socket->state() == QAbstractSocket::ConnectedState && pages != m_pages.end()
                && pages->second.answers >= answers;
        }));
    }
    // Connections still open whose answers all came.
    int answeredAndOpen() const
    {
        return int(std::count_if(m_sockets.cbegin(), m_sockets.cend(), [](const auto& socket) {
            return socket->state() == QAbstractSocket::ConnectedState && socket->property("answered").toBool();
        }));
    }

private:
    // What arrived, as far as this interval's portion goes.
    void takeArrived(QTcpSocket* socket)
    {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        Pages& pages = m_pages[socket];
        const QByteArray bytes = socket->read(pages.budget);
        pages.budget -= bytes.size();
        // The answers, told apart by their heads' Content-Length.
        for (qsizetype at = 0; at < bytes.size();) {
            if (pages.bodyLeft > 0) {
                const qint64 taken = std::min<qint64>(pages.bodyLeft, bytes.size() - at);
                at += taken;
                pages.read += taken;
                pages.bodyLeft -= taken;
                pages.answers += pages.bodyLeft == 0 ? 1 : 0;
                continue;
            }
            pages.head += bytes.at(at++);
            ++pages.read;
            if (!pages.head.endsWith("\r\n\r\n"))
                continue;
            for (const QByteArray& line : pages.head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    pages.bodyLeft = line.mid(15).trimmed().toLongLong();
            }
            pages.head.clear();
            pages.end = pages.read + pages.bodyLeft;
            pages.askedNext = false;
            pages.answers += pages.bodyLeft == 0 ? 1 : 0;
        }
        askForNext(socket);
    }
    void askForNext(QTcpSocket* socket)
    {
        Pages& pages = m_pages[socket];
        if (socket->state() != QAbstractSocket::ConnectedState || pages.askedNext || !pages.end)
            return;
        int inSystem = 0;
        if (::ioctl(int(socket->socketDescriptor()), FIONREAD, &inSystem) != 0)
            return;
        if (pages.read + socket->bytesAvailable() + inSystem < *pages.end)
            return;
        pages.askedNext = true;
        // Sent at once, not on a later turn of the event loop.
        socket->write(m_request);
        socket->flush();
    }

    void onClosed()
    {
        ++m_closed;
        if (m_reopen)
            QMetaObject::invokeMethod(
                &m_context,
                [this] {
                    if (m_reopen)
                        openOne();
                },
                Qt::QueuedConnection);
    }

    void openOne()
    {
        auto socket = std::make_unique<QTcpSocket>();
        QTcpSocket* raw = socket.get();
        QObject::connect(raw, &QTcpSocket::connected, raw, [this, raw] {
            if (m_smallWindow)
                raw->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
            if (m_request.isEmpty())
                return;
            raw->write(m_request);
        });
        if (m_readNothing)
            raw->setReadBufferSize(1);
        else if (m_readPortion > 0)
            raw->setReadBufferSize(m_readPortion);
        else
            QObject::connect(raw, &QTcpSocket::readyRead, raw, [raw] {
                raw->setProperty("received", raw->property("received").toByteArray() + raw->readAll());
                raw->setProperty("answered", raw->property("received").toByteArray().contains("\r\n\r\n"));
            });
        QObject::connect(raw, &QTcpSocket::disconnected, raw, [this] { onClosed(); });
        m_sockets.push_back(std::move(socket));
        if (m_oneAtATime)
            QObject::connect(raw, &QTcpSocket::readyRead, raw, [this, raw] { takeArrived(raw); });
        if (m_readPortion > 0 || m_keepsOneWaiting) {
            const qintptr descriptor = smallWindowDescriptor(m_port);
            if (descriptor < 0 || !raw->setSocketDescriptor(descriptor)) {
                if (descriptor >= 0)
                    ::close(int(descriptor));
                ++m_closed;
                return;
            }
            raw->write(m_request);
            raw->flush();
            return;
        }
        raw->connectToHost(QHostAddress::LocalHost, m_port);
    }
    QObject m_context; // of the reopening calls still to come
    QTimer m_dripTimer;
    QTimer m_readTimer;
    quint16 m_port;
    QByteArray m_request;
    bool m_reopen;
    bool m_readNothing = false;
    qint64 m_readPortion = 0;
    bool m_smallWindow = false;
    bool m_keepsOneWaiting = false;
    bool m_oneAtATime = false;
    // Where each page-by-page reader is in its answers, in the bytes it read.
    struct Pages {
        qint64 budget = 0; // of this interval
        qint64 read = 0;
        QByteArray head; // of the next answer, so far
        qint64 bodyLeft = 0; // of the answer being read
        std::optional<qint64> end; // of the latest answer whose head was read
        bool askedNext = false; // for the answer after that one
        int answers = 0; // read whole
    };
    std::unordered_map<const QTcpSocket*, Pages> m_pages;
    QTimer m_askTimer;
    QTimer m_watchTimer;
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
    int m_closed = 0;
    int m_left = 0;
    int m_drips = 0;
    int m_backedUpIntervals = 0;
};

// The overview page's request, 64 bytes long: a whole number of them fills
// each of the agent's buffers.
QByteArray paddedOverviewRequest()
{
    const QByteArray request = httpGet("/", "X-Pad: \r\n");
    return httpGet("/", "X-Pad: " + QByteArray(64 - request.size(), 'p') + "\r\n");
}

// Pages a download asks for at once: the overview page is about 110 KiB
// here, so some 16 MiB.
constexpr int kDownloadPages = 150;

// A client that asks for a page many times at once and reads the answers
// steadily (64 KiB every 20 ms), but for one pause of two seconds once it has
// a quarter of them.
class PausedDownload final {
public:
    PausedDownload(quint16 port, const QByteArray& request, int pages)
        : m_pages(pages)
    {
        m_socket.setReadBufferSize(64 * 1024);
        QObject::connect(&m_socket, &QTcpSocket::connected, &m_socket, [this, request] {
            m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);
            m_socket.write(request.repeated(m_pages));
        });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_socket, [this] {
            // The agent may close the connection once the client's system
            // has taken every answer, before this client has read the last
            // of them: what came before the close counts.
            while (m_socket.bytesAvailable() > 0)
                readSome();
            if (m_answers < m_pages)
                m_cut = true;
        });
        QObject::connect(&m_readTimer, &QTimer::timeout, &m_socket, [this] { readSome(); });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_readTimer.start(20);
    }
    Q_DISABLE_COPY_MOVE(PausedDownload)

    qint64 receivedBytes() const { return m_receivedBytes; }
    int answers() const { return m_answers; }
    bool paused() const { return m_paused; }
    bool cut() const { return m_cut; }
    // Every answer came, or the agent closed the connection.
    bool ended() const { return m_answers >= m_pages || m_cut; }

private:
    void readSome()
    {
        const QByteArray bytes = m_socket.read(64 * 1024);
        m_receivedBytes += bytes.size();
        // An answer's status line, also across two reads.
        const QByteArray status = "HTTP/1.1 200 ";
        const QByteArray seen = m_tail + bytes;
        m_answers += int(seen.count(status));
        m_tail = seen.right(status.size() - 1);
        if (!m_paused && m_answers >= m_pages / 4) {
            m_paused = true;
            m_readTimer.stop();
            QTimer::singleShot(2000, &m_socket, [this] { m_readTimer.start(20); });
        }
    }

    QTcpSocket m_socket;
    QTimer m_readTimer;
    int m_pages;
    int m_answers = 0;
    qint64 m_receivedBytes = 0;
    QByteArray m_tail;
    bool m_paused = false;
    bool m_cut = false;
};

// A browser's connection kept alive: it asks for /health once, then stays
// idle (well within the agent's idle time-out) until download(), when it asks
// for pages at once and reads them as they come, 8 KiB every 25 ms
// (320 KiB/s), steadily (smallWindowDescriptor()).
class KeptAliveDownload final {
public:
    explicit KeptAliveDownload(quint16 port)
    {
        m_socket.setReadBufferSize(8 * 1024);
        // Closed by the agent (even after the last answer asked for, its
        // place is lost: a browser has to connect again).
        QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_socket, [this] { m_cut = true; });
        QObject::connect(&m_readTimer, &QTimer::timeout, &m_socket, [this] { readSome(); });
        const qintptr descriptor = smallWindowDescriptor(port);
        if (descriptor < 0 || !m_socket.setSocketDescriptor(descriptor)) {
            if (descriptor >= 0)
                ::close(int(descriptor));
            m_cut = true;
            return;
        }
        m_socket.write(httpGet("/health"));
        m_readTimer.start(25);
    }
    Q_DISABLE_COPY_MOVE(KeptAliveDownload)

    void download(const QByteArray& request, int pages)
    {
        m_expected += pages;
        m_socket.write(request.repeated(pages));
    }
    // Answers whole so far, /health's first.
    int answers() const { return m_answers; }
    qint64 receivedBytes() const { return m_receivedBytes; }
    bool cut() const { return m_cut; }
    bool ended() const { return m_answers >= m_expected || m_cut; }

private:
    // The answers, told apart by their heads' Content-Length.
    void readSome()
    {
        const QByteArray bytes = m_socket.read(8 * 1024);
        m_receivedBytes += bytes.size();
        for (qsizetype at = 0; at < bytes.size();) {
            if (m_bodyLeft > 0) {
                const qint64 taken = std::min<qint64>(m_bodyLeft, bytes.size() - at);
                at += taken;
                m_bodyLeft -= taken;
                m_answers += m_bodyLeft == 0 ? 1 : 0;
                continue;
            }
            m_head += bytes.at(at++);
            if (!m_head.endsWith("\r\n\r\n"))
                continue;
            for (const QByteArray& line : m_head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    m_bodyLeft = line.mid(15).trimmed().toLongLong();
            }
            m_head.clear();
            m_answers += m_bodyLeft == 0 ? 1 : 0;
        }
    }

    QTcpSocket m_socket;
    QTimer m_readTimer;
    int m_expected = 1;
    int m_answers = 0;
    qint64 m_receivedBytes = 0;
    QByteArray m_head; // of the next answer, so far
    qint64 m_bodyLeft = 0; // of the answer being read
    bool m_cut = false;
};

// A plain client that wants the overview page once: it asks for it on a
// connection of its own as soon as that is open (its request goes out with
// the connection, before the agent may take it), reads whatever comes, and
// where it is answered 503 asks again on a new connection once the
// Retry-After has passed (a second where none is given), as a browser's
// script that retries would. Its times run from its first request.
class RetryingClient final {
public:
    explicit RetryingClient(quint16 port)
        : m_port(port)
    {
        m_retry.setSingleShot(true);
        QObject::connect(&m_retry, &QTimer::timeout, &m_retry, [this] { ask(); });
        m_took.start();
        ask();
    }
    Q_DISABLE_COPY_MOVE(RetryingClient)

    // Its page came whole, this long after its first request.
    std::optional<qint64> answeredAfterMs() const { return m_answeredAfterMs; }
    int refusals() const { return m_refusals; }
    // A connection closed with no whole answer, or an answer other than
    // 200 or 503.
    QString fault() const { return m_fault; }
    bool ended() const { return m_answeredAfterMs || !m_fault.isEmpty(); }

private:
    void ask()
    {
        m_received.clear();
        const QByteArray request = httpGet("/");
        const qintptr descriptor = connectedSocket(m_port);
        if (descriptor < 0
            || ::send(int(descriptor), request.constData(), size_t(request.size()), 0) != request.size()) {
            if (descriptor >= 0)
                ::close(int(descriptor));
            m_fault = QStringLiteral("could not ask");
            return;
        }
        m_socket = std::make_unique<QTcpSocket>();
        QTcpSocket* const socket = m_socket.get();
        if (!socket->setSocketDescriptor(descriptor)) {
            ::close(int(descriptor));
            m_socket.reset();
            m_fault = QStringLiteral("could not ask");
            return;
        }
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { takeArrived(); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] {
            takeArrived();
            if (m_socket && m_fault.isEmpty())
                m_fault = QStringLiteral("closed unanswered after %1 ms (%2 bytes)")
                              .arg(m_took.elapsed())
                              .arg(m_received.size());
        });
        // What came before Qt took the socket.
        QMetaObject::invokeMethod(
            socket, [this] { takeArrived(); }, Qt::QueuedConnection);
    }

    void takeArrived()
    {
        if (!m_socket)
            return;
        m_received += m_socket->readAll();
        const qsizetype headEnd = m_received.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = m_received.left(headEnd).split('\n');
        const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
        const int status = statusLine.size() > 1 ? statusLine.at(1).toInt() : 0;
        qint64 bodyBytes = 0;
        int retryAfterS = 1;
        for (const QByteArray& line : lines) {
            const QByteArray lower = line.toLower();
            if (lower.startsWith("content-length:"))
                bodyBytes = line.mid(15).trimmed().toLongLong();
            if (lower.startsWith("retry-after:"))
                retryAfterS = std::max(line.mid(12).trimmed().toInt(), 1);
        }
        if (m_received.size() < headEnd + 4 + bodyBytes)
            return;
        // Whole: this connection is done with.
        QTcpSocket* const socket = m_socket.release();
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
        if (status == 200) {
            m_answeredAfterMs = m_took.elapsed();
        } else if (status == 503) {
            ++m_refusals;
            m_retry.start(retryAfterS * 1000);
        } else {
            m_fault = QStringLiteral("answered %1").arg(status);
        }
    }

    quint16 m_port;
    QElapsedTimer m_took;
    QTimer m_retry;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_received;
    std::optional<qint64> m_answeredAfterMs;
    int m_refusals = 0;
    QString m_fault;
};

// Lines in a file.
int linesIn(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

// A fresh client, on a connection of its own, asks for the path (/health
// unless said) as soon as it is connected: answered (within 5 s, else it was
// locked out), and how long it took; without tookMs, within a second.
void checkFreshClient(quint16 port, qint64* tookMs = nullptr, const QByteArray& path = "/health")
{
    QElapsedTimer took;
    took.start();
    RawHttpClient client;
    QObject::connect(
        &client.socket(), &QTcpSocket::connected, &client.socket(), [&client, &path] { client.send(httpGet(path)); });
    client.socket().connectToHost(QHostAddress::LocalHost, port);
    const std::optional<RawHttpClient::Answer> answer = client.read(false, 5000);
    const qint64 ms = took.elapsed();
    QVERIFY2(answer, "no answer");
    QCOMPARE(answer->status, 200);
    if (path == "/health")
        QCOMPARE(answer->body, QByteArray("{\"ok\":true}"));
    if (tookMs)
        *tookMs = ms;
    else
        QVERIFY2(ms < 1000, qPrintable(QStringLiteral("%1 after %2 ms").arg(QString::fromLatin1(path)).arg(ms)));
}

// Fresh clients one after another, as checkFreshClient: each is answered,
// and at most one waits slowMs or more (a lock-out holds every one back; a
// busy machine may hold one).
void checkFreshClients(quint16 port, const QByteArray& path = "/health", qint64 slowMs = 1000)
{
    QList<qint64> took;
    for (int fresh = 0; fresh < 3; ++fresh) {
        qint64 ms = 0;
        checkFreshClient(port, &ms, path);
        if (QTest::currentTestFailed())
            return;
        took << ms;
    }
    QVERIFY2(std::count_if(took.cbegin(), took.cend(), [slowMs](qint64 ms) { return ms >= slowMs; }) <= 1,
        qPrintable(QStringLiteral("%1 after %2 ms, %3 ms and %4 ms (slow from %5 ms)")
                       .arg(QString::fromLatin1(path))
                       .arg(took.at(0))
                       .arg(took.at(1))
                       .arg(took.at(2))
                       .arg(slowMs)));
}

// How long the agent takes, before any crowd comes, for as many overview
// pages as there are places for handlers, asked for one after another: about
// what a fresh client's page waits for where each place is taken by a page of
// a client ahead of it, on this machine under its present load.
qint64 pagesAheadMs(quint16 port, int places)
{
    QElapsedTimer took;
    took.start();
    RawHttpClient client;
    if (!client.connectTo(port))
        return -1;
    for (int page = 0; page < places; ++page) {
        client.send(httpGet("/"));
        const std::optional<RawHttpClient::Answer> answer = client.read(false, 30000);
        if (!answer || answer->status != 200)
            return -1;
    }
    return took.elapsed();
}

// The head of a WebSocket upgrade to the project's code-server (the Origin a
// browser would send is any client's to send).
QByteArray webSocketUpgrade(quint16 port)
{
    const QByteArray host = "127.0.0.1:" + QByteArray::number(port);
    return "GET /project/shop/ws HTTP/1.1\r\nHost: " + host
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nOrigin: http://"
        + host + "\r\n\r\n";
}

} // namespace

Q_DECLARE_METATYPE(Load)
Q_DECLARE_METATYPE(BusyClient)

class TestWorkspaceAgentConnectionLimits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The crowds, the agent's connections and code-server's all live in
        // this process.
        QVERIFY(net::OpenFileLimit::raise() >= 2048);
    }

    void aFreshClientGetsHealthAtOnce_data()
    {
        QTest::addColumn<qint64>("openFileLimit");
        QTest::addColumn<Load>("load");
        // For the dripping loads: the bytes each connection sends every
        // quarter of a second. For a flood, for clients pipelining to a
        // silent code-server (0: eight), and for whole heads never read: its
        // clients. For steady readers:
        // the bytes each connection reads every tenth of a second (for
        // page-by-page readers, every 40 ms).
        QTest::addColumn<int>("dripBytes");
        for (const qint64 limit : { 300, 1024 }) {
            const int cap = WorkspaceAgentCodeServerProxy::serverLimits(limit).maxConnections;
            const QByteArray suffix = ", cap " + QByteArray::number(cap);
            QTest::newRow("silent clients" + suffix) << limit << Load::silent << 0;
            QTest::newRow("one request, then idle" + suffix) << limit << Load::oneRequestThenIdle << 0;
            QTest::newRow("reopening" + suffix) << limit << Load::reopening << 0;
            // At the small cap, a queue long enough for a rule that takes
            // newcomers at cap / grace a second to keep the fresh one waiting
            // for seconds; at the large one, what this process's own crowd
            // can reopen fast enough, with room to spare under load.
            QTest::newRow("reopening silent flood" + suffix) << limit << Load::reopeningFlood << (cap < 64 ? 200 : 450);
            QTest::newRow("pipelined to a silent code-server" + suffix)
                << limit << Load::pipelinedToSilentUpstream << 0;
            QTest::newRow("idle WebSockets at the cap" + suffix) << limit << Load::idleWebSockets << 0;
            QTest::newRow("slow bodies at the cap" + suffix) << limit << Load::slowBodies << 1;
            QTest::newRow("bodies at 1.8 KiB/s at the cap" + suffix) << limit << Load::slowBodies << 450;
            QTest::newRow("slow heads at the cap, reopening" + suffix) << limit << Load::slowHeadsReopening << 11;
            QTest::newRow("heads at 1.2 KiB/s at the cap, reopening" + suffix)
                << limit << Load::slowHeadsReopening << 310;
        }
        // Start bodies and uploads to code-server at 320 KiB/s, above any
        // rate that one could take for an upload at network speed.
        const int cap = WorkspaceAgentCodeServerProxy::serverLimits(300).maxConnections;
        const QByteArray suffix = ", cap " + QByteArray::number(cap);
        QTest::newRow("bodies at 320 KiB/s at the cap" + suffix) << qint64(300) << Load::slowBodies << 80 * 1024;
        QTest::newRow("uploads at 320 KiB/s at the cap" + suffix) << qint64(300) << Load::slowUploads << 80 * 1024;
        // Every place taken by a client whose pipelined requests go to a
        // code-server that never answers: those beyond the places for
        // handlers wait for one.
        QTest::newRow("pipelined to a silent code-server on every place" + suffix)
            << qint64(300) << Load::pipelinedToSilentUpstream << cap;
        // Overview pages pipelined 2000 times on each connection, unread: on
        // every place but the fresh client's (a connection with answers on
        // their way out is at work, and the place a newcomer takes at the
        // cap is another matter), and on four connections, whose handlers
        // alone take every place for handlers.
        QTest::newRow("overview pages pipelined, unread, on all places but one" + suffix)
            << qint64(300) << Load::pipelinedOverviewsUnread << cap - 1;
        QTest::newRow("overview pages pipelined, unread, 4 connections" + suffix)
            << qint64(300) << Load::pipelinedOverviewsUnread << 4;
        // Overview pages pipelined for as long as the agent reads them, on
        // every place, none read: each connection is held back with its
        // answers unsent (the agent reads no further), and those make no
        // progress out.
        QTest::newRow("overview pages pipelined without end, unread, at the cap" + suffix)
            << qint64(300) << Load::pipelinedWithoutEndUnread << cap;
        // The same clients on more connections than the cap, each reopened
        // as soon as the agent cuts it: the system keeps taking a few more of
        // their answers for seconds, which the clients never read.
        QTest::newRow("overview pages pipelined without end, unread, reopening" + suffix)
            << qint64(300) << Load::pipelinedWithoutEndUnreadReopening << cap + 6;
        // A client downloading pages, which it reads steadily but for one
        // pause of two seconds while such clients come: it keeps its place.
        QTest::newRow("a download paused among pipelining clients, reopening" + suffix)
            << qint64(300) << Load::downloadPausedAmongPipelinedReopening << cap + 6;
        // Overview pages pipelined for as long as the agent reads them, on
        // every place, each connection's answers read steadily a little every
        // tenth of a second (never still for the grace), and reopened as soon
        // as the agent cuts it: no rate holds the places for good.
        QTest::newRow("steady readers at 80 KiB/s at the cap, reopening" + suffix)
            << qint64(300) << Load::steadyReadersReopening << 8 * 1024;
        QTest::newRow("steady readers at 40 KiB/s at the cap, reopening" + suffix)
            << qint64(300) << Load::steadyReadersReopening << 4 * 1024;
        // The same readers, four more of them than the cap: those beyond it
        // queue for a place ahead of the fresh client, again every time one
        // is cut and reopened.
        QTest::newRow("steady readers at 80 KiB/s, four more than the cap, reopening" + suffix)
            << qint64(300) << Load::steadyReadersBeyondCapReopening << 8 * 1024;
        // Browser-like clients on every place, each asking for an overview
        // page, reading it at 200 KiB/s (8 KiB every 40 ms) and asking for the
        // next as soon as it has come whole, reopened as soon as the agent
        // cuts it: each page goes out in less than the agent's own grace, so
        // at any moment one of them has only just begun its page.
        QTest::newRow("page-by-page readers at 200 KiB/s at the cap, reopening" + suffix)
            << qint64(300) << Load::pageByPageReadersReopening << 8 * 1024;
        // A client at work among steady readers at 80 KiB/s on every other
        // place, reopened as soon as the agent cuts one, while fresh clients
        // ask for /health and for the overview page (which waits for room):
        // the readers make room, the client keeps its place. A browser's
        // connection kept alive, idle for six seconds after one request,
        // then downloading pages at 320 KiB/s: fast, however long it was idle.
        // A live WebSocket to code-server, quiet for six seconds (a user who
        // stopped typing), whose client reads whatever it is sent.
        QTest::newRow("a download after a long idle among steady readers at 80 KiB/s, reopening" + suffix)
            << qint64(300) << Load::keptAliveDownloadAmongSteadyReadersReopening << 8 * 1024;
        QTest::newRow("a quiet live WebSocket among steady readers at 80 KiB/s, reopening" + suffix)
            << qint64(300) << Load::quietWebSocketAmongSteadyReadersReopening << 8 * 1024;
        // A WebSocket whose client reads nothing of what code-server sends it
        // (gone, or hung) goes before the readers, as it did.
        QTest::newRow("a WebSocket whose client reads nothing among steady readers at 80 KiB/s, reopening" + suffix)
            << qint64(300) << Load::webSocketReadingNothingAmongSteadyReadersReopening << 8 * 1024;
        // The same download among readers that took their first pages fast
        // (8 KiB every 2 ms, some 6 MiB each) and then read on at 80 KiB/s
        // like the others: they are the slow ones now, and make room.
        QTest::newRow("a download after a long idle among readers fast at first, then at 80 KiB/s, reopening" + suffix)
            << qint64(300) << Load::keptAliveDownloadAmongReadersFastAtFirstReopening << 8 * 1024;
        // Clients that each send one whole head for the overview page and
        // read nothing of the answer, many more than the cap and the places
        // beyond it, each opening another connection as soon as the agent
        // closes its own or begins to answer on it: every place beyond the
        // cap holds such a request, every one taken under the cap stalls for
        // the grace before it is cut, and the system's queue is full of them
        // ahead of the fresh client all the time.
        QTest::newRow("whole heads never read, twenty more than the cap, reopening" + suffix)
            << qint64(300) << Load::wholeHeadsUnreadReopening << cap + 20;
        QTest::newRow("whole heads never read, forty more than the cap, reopening" + suffix)
            << qint64(300) << Load::wholeHeadsUnreadReopening << cap + 40;
    }

    void aFreshClientGetsHealthAtOnce()
    {
        QFETCH(qint64, openFileLimit);
        QFETCH(Load, load);
        QFETCH(int, dripBytes);
        AgentTestWorld::Options options;
        options.workspaceMode = false;
        options.serverLimits = WorkspaceAgentCodeServerProxy::serverLimits(openFileLimit);
        const int cap = options.serverLimits->maxConnections;
        QVERIFY(cap == 14 || cap == 256);
        // Slow clients make room for a newcomer once their grace is over (a
        // flood meets the agent's own grace, and so do the page-by-page
        // readers, whose pages take longer than a shorter one, and the
        // readers queued beyond the cap, each of which a shorter grace would
        // hold the fresh client back for less, and so the unread heads).
        if (load != Load::reopeningFlood && load != Load::pageByPageReadersReopening
            && load != Load::steadyReadersBeyondCapReopening && load != Load::wholeHeadsUnreadReopening)
            options.serverLimits->receiveGraceMs = 200;
        AgentTestWorld world(options);
        const QString upstreamLog = world.kit.temporaryFolder() + QStringLiteral("/code-server-connections");
        if (load == Load::pipelinedToSilentUpstream) {
            const QString script = world.kit.makeFile(
                world.kit.temporaryFolder() + QStringLiteral("/silent_code_server.py"), kSilentCodeServer);
            world.runBeforeCodeServer(QStringLiteral("exec /usr/bin/python3 %1 %2 \"$@\"\n")
                                          .arg(core::shellQuote(script), core::shellQuote(upstreamLog)));
        }
        // A WebSocket whose client reads nothing of what it is sent.
        const bool webSocketReadsNothing = load == Load::webSocketReadingNothingAmongSteadyReadersReopening;
        const bool webSocketAmongReaders
            = load == Load::quietWebSocketAmongSteadyReadersReopening || webSocketReadsNothing;
        const bool keptAliveAmongReaders = load == Load::keptAliveDownloadAmongSteadyReadersReopening
            || load == Load::keptAliveDownloadAmongReadersFastAtFirstReopening;
        if (load == Load::idleWebSockets || webSocketAmongReaders) {
            const QString script
                = world.kit.makeFile(world.kit.temporaryFolder() + QStringLiteral("/web_socket_code_server.py"),
                    load == Load::webSocketReadingNothingAmongSteadyReadersReopening ? kPushingWebSocketCodeServer
                                                                                     : kWebSocketCodeServer);
            world.runBeforeCodeServer(
                QStringLiteral("exec /usr/bin/python3 %1 \"$@\"\n").arg(core::shellQuote(script)));
        }
        world.startServing({ world.project("p-1", "shop") });

        const QByteArray health = httpGet("/health");
        const bool atWorkAmongReaders = keptAliveAmongReaders || webSocketAmongReaders;
        const bool pageToo = load == Load::pipelinedWithoutEndUnread || load == Load::pipelinedWithoutEndUnreadReopening
            || atWorkAmongReaders;
        const qint64 pagesAhead = pageToo ? pagesAheadMs(world.port, options.serverLimits->maxActiveRequests) : 0;
        QVERIFY(pagesAhead >= 0);
        std::unique_ptr<Crowd> crowd;
        std::unique_ptr<PausedDownload> download;
        std::unique_ptr<KeptAliveDownload> keptAlive;
        QTcpSocket webSocket;
        QByteArray webSocketReceived;
        bool webSocketCut = false;
        switch (load) {
        case Load::silent:
        case Load::oneRequestThenIdle:
        case Load::reopening: {
            // More than the cap: the server closes some at once or soon.
            const int extra = 4;
            crowd = std::make_unique<Crowd>(
                world.port, load == Load::silent ? QByteArray() : health, load == Load::reopening);
            crowd->open(cap + extra);
            if (load == Load::silent)
                QVERIFY(waitFor([&] { return crowd->closed() >= extra && crowd->connected() <= cap; }));
            else if (load == Load::oneRequestThenIdle)
                QVERIFY2(waitFor([&] { return crowd->answeredAndOpen() == cap && crowd->connected() == cap; }),
                    qPrintable(QStringLiteral("%1 connected, %2 answered and open, %3 closed")
                                   .arg(crowd->connected())
                                   .arg(crowd->answeredAndOpen())
                                   .arg(crowd->closed())));
            else
                QVERIFY(waitFor([&] { return crowd->closed() >= 2 * extra && crowd->connected() >= cap - extra; }));
            break;
        }
        case Load::pipelinedToSilentUpstream: {
            QCOMPARE(world.request("POST", "/projects/shop/start").head.status, 200);
            const int before = linesIn(upstreamLog);
            // Connections of 32 requests each, sent at once.
            QByteArray requests;
            for (int i = 0; i < 32; ++i)
                requests += httpGet("/project/shop/static/" + QByteArray::number(i) + ".js");
            crowd = std::make_unique<Crowd>(world.port, requests, false);
            crowd->open(dripBytes > 0 ? dripBytes : 8);
            // Every connection's requests are under way.
            QVERIFY(waitFor([&] { return linesIn(upstreamLog) >= before + 8; }));
            break;
        }
        case Load::reopeningFlood: {
            // Many more silent clients than the cap, each reopened as soon as
            // the server closes it: newcomers queue up before the fresh one.
            const int clients = dripBytes;
            crowd = std::make_unique<Crowd>(world.port, QByteArray(), true);
            crowd->open(clients);
            QVERIFY(waitFor([&] { return crowd->closed() >= clients; }));
            break;
        }
        case Load::idleWebSockets: {
            // Every place taken by a WebSocket to code-server that then sends
            // nothing either way.
            QCOMPARE(world.request("POST", "/projects/shop/start").head.status, 200);
            crowd = std::make_unique<Crowd>(world.port, webSocketUpgrade(world.port), false);
            crowd->open(cap);
            QVERIFY(waitFor([&] { return crowd->openAndReceived("HTTP/1.1 101 ") == cap; }));
            break;
        }
        case Load::slowBodies:
        case Load::slowUploads: {
            // Every place taken by a start (or an upload that streams to
            // code-server) whose body comes a few bytes at a time, or fast,
            // once the server has read its head (and asked for the body).
            if (load == Load::slowUploads)
                QCOMPARE(world.request("POST", "/projects/shop/start").head.status, 200);
            crowd = std::make_unique<Crowd>(world.port,
                load == Load::slowBodies
                    ? "POST /projects/shop/start HTTP/1.1\r\nHost: h\r\nContent-Type: application/json\r\n"
                      "Content-Length: 8000000\r\nExpect: 100-continue\r\n\r\n"
                    : "PUT /project/shop/upload HTTP/1.1\r\nHost: h\r\nContent-Length: 1000000000\r\n"
                      "Expect: 100-continue\r\n\r\n",
                false);
            crowd->drip(QByteArray(dripBytes, ' '), 250);
            crowd->open(cap);
            QVERIFY(waitFor([&] { return crowd->openAndReceived("HTTP/1.1 100 Continue\r\n\r\n") == cap; }));
            // Two seconds of the body: each connection's rate is the drip's.
            const int drips = crowd->drips();
            QVERIFY(waitFor([&] { return crowd->drips() >= drips + 8; }));
            QCOMPARE(crowd->connected(), cap);
            break;
        }
        case Load::slowHeadsReopening: {
            // Heads that come a line at a time, on more connections than the
            // cap, each one reopened as soon as the server closes it.
            const int extra = 4;
            crowd = std::make_unique<Crowd>(world.port, "GET /health HTTP/1.1\r\n", true);
            crowd->drip("X-Drip: " + QByteArray(dripBytes - 10, 'd') + "\r\n", 250);
            crowd->open(cap + extra);
            QVERIFY(waitFor([&] { return crowd->closed() >= 2 * extra && crowd->connected() >= cap; }));
            const int drips = crowd->drips();
            QVERIFY(waitFor([&] { return crowd->drips() >= drips + 8; }));
            break;
        }
        case Load::pipelinedOverviewsUnread: {
            // Each connection sends the overview page's request thousands of
            // times at once and reads nothing of the answers: the pages keep
            // every place for handlers busy (four a connection), and more
            // wait queued.
            crowd = std::make_unique<Crowd>(world.port, httpGet("/").repeated(2000), false);
            crowd->readNothing();
            crowd->open(dripBytes);
            QVERIFY(waitFor([&] { return crowd->holdingUnread() == dripBytes; }));
            break;
        }
        case Load::pipelinedWithoutEndUnreadReopening:
        case Load::downloadPausedAmongPipelinedReopening: {
            if (load == Load::downloadPausedAmongPipelinedReopening) {
                download = std::make_unique<PausedDownload>(world.port, httpGet("/"), kDownloadPages);
                QVERIFY(waitFor([&] { return download->receivedBytes() > 0; }));
            }
            // Each connection sends its first batch as soon as it is open.
            const QByteArray batch = paddedOverviewRequest().repeated(200);
            crowd = std::make_unique<Crowd>(world.port, batch, true);
            crowd->readNothing();
            crowd->pipeline(batch, 25);
            crowd->open(dripBytes);
            if (download) {
                QVERIFY2(waitUntil([&] { return download->ended(); }, 90s),
                    qPrintable(QStringLiteral("the download stalled after %1 bytes").arg(download->receivedBytes())));
                QVERIFY2(!download->cut(),
                    qPrintable(QStringLiteral("the download was cut after %1 bytes").arg(download->receivedBytes())));
                QVERIFY(download->paused());
                QCOMPARE(download->answers(), kDownloadPages);
            } else {
                // The agent has cut the ones past the cap twice over: the
                // system still takes some more of each connection's answers
                // then, for seconds.
                QVERIFY(waitFor([&] { return crowd->closed() >= 2 * (dripBytes - cap); }));
            }
            // The agent cut the ones past the cap, again and again.
            QVERIFY2(
                crowd->closed() >= 2 * (dripBytes - cap), qPrintable(QStringLiteral("%1 closed").arg(crowd->closed())));
            break;
        }
        case Load::steadyReadersReopening: {
            const QByteArray batch = paddedOverviewRequest().repeated(200);
            crowd = std::make_unique<Crowd>(world.port, batch, true);
            crowd->readSteadily(dripBytes, 100);
            crowd->pipeline(batch, 25);
            crowd->open(cap);
            // Every one has read more than a page, then reads on for a second
            // (well past the grace): each keeps its place meanwhile.
            QVERIFY2(waitFor([&] { return crowd->openAndRead(128 * 1024) == cap; }),
                qPrintable(QStringLiteral("%1 of %2 read a page").arg(crowd->openAndRead(128 * 1024)).arg(cap)));
            QElapsedTimer reading;
            reading.start();
            QVERIFY(waitFor([&] { return reading.elapsed() >= 1000; }));
            QCOMPARE(crowd->closed(), 0);
            QCOMPARE(crowd->connected(), cap);
            break;
        }
        case Load::steadyReadersBeyondCapReopening: {
            const int extra = 4;
            const QByteArray batch = paddedOverviewRequest().repeated(200);
            crowd = std::make_unique<Crowd>(world.port, batch, true);
            crowd->readSteadily(dripBytes, 100);
            crowd->pipeline(batch, 25);
            crowd->open(cap + extra);
            // The agent has cut readers for the ones beyond the cap, twice
            // over, and each was reopened.
            QVERIFY2(waitUntil([&] { return crowd->closed() >= 2 * extra; }, 30s),
                qPrintable(QStringLiteral("%1 closed").arg(crowd->closed())));
            break;
        }
        case Load::keptAliveDownloadAmongSteadyReadersReopening:
        case Load::quietWebSocketAmongSteadyReadersReopening:
        case Load::webSocketReadingNothingAmongSteadyReadersReopening:
        case Load::keptAliveDownloadAmongReadersFastAtFirstReopening: {
            // The client at work takes its place first.
            if (keptAliveAmongReaders) {
                keptAlive = std::make_unique<KeptAliveDownload>(world.port);
                QVERIFY(waitFor([&] { return keptAlive->answers() == 1; }));
            } else {
                QCOMPARE(world.request("POST", "/projects/shop/start").head.status, 200);
                // The one that reads nothing stops once the upgrade's answer
                // is in (a small buffer of its own).
                const bool readsNothing = webSocketReadsNothing;
                if (readsNothing)
                    webSocket.setReadBufferSize(4096);
                QObject::connect(&webSocket, &QTcpSocket::readyRead, &webSocket, [&, readsNothing] {
                    if (!readsNothing)
                        webSocketReceived += webSocket.readAll();
                    while (readsNothing && !webSocketReceived.contains("\r\n\r\n") && webSocket.bytesAvailable() > 0)
                        webSocketReceived += webSocket.read(1);
                });
                QObject::connect(&webSocket, &QTcpSocket::disconnected, &webSocket, [&] { webSocketCut = true; });
                webSocket.connectToHost(QHostAddress::LocalHost, world.port);
                QVERIFY(waitFor([&] { return webSocket.state() == QAbstractSocket::ConnectedState; }));
                webSocket.write(webSocketUpgrade(world.port));
                QVERIFY(waitFor([&] { return webSocketReceived.startsWith("HTTP/1.1 101 "); }));
            }
            QElapsedTimer quiet;
            quiet.start();
            const QByteArray batch = paddedOverviewRequest().repeated(200);
            crowd = std::make_unique<Crowd>(world.port, batch, true);
            const bool fastAtFirst = load == Load::keptAliveDownloadAmongReadersFastAtFirstReopening;
            crowd->readSteadily(dripBytes, fastAtFirst ? 2 : 100);
            crowd->pipeline(batch, 25);
            crowd->open(cap - 1);
            const qint64 firstRead = fastAtFirst ? 6 * 1024 * 1024 : 128 * 1024;
            QVERIFY2(waitUntil([&] { return crowd->openAndRead(firstRead) == cap - 1; }, 90s),
                qPrintable(QStringLiteral("%1 of %2 read %3 bytes")
                               .arg(crowd->openAndRead(firstRead))
                               .arg(cap - 1)
                               .arg(firstRead)));
            // Those fast at first then read at the others' pace for two
            // seconds at least, ten of the grace.
            crowd->readEvery(100);
            QElapsedTimer paced;
            paced.start();
            QVERIFY(
                waitUntil([&] { return quiet.elapsed() >= 6000 && (!fastAtFirst || paced.elapsed() >= 2000); }, 30s));
            QCOMPARE(crowd->closed(), 0);
            QVERIFY(!webSocketCut);
            if (keptAlive) {
                // Some 650 KiB, two seconds of reading: under way while the
                // fresh clients come (its first page whole).
                keptAlive->download(httpGet("/"), 12);
                QVERIFY(waitFor([&] { return keptAlive->answers() >= 2 || keptAlive->cut(); }));
            }
            break;
        }
        case Load::pageByPageReadersReopening: {
            crowd = std::make_unique<Crowd>(world.port, paddedOverviewRequest(), true);
            crowd->askOneAtATime(dripBytes, 40);
            crowd->open(cap);
            // Every one has had two pages whole.
            QVERIFY2(waitFor([&] { return crowd->openAndAnswered(2) == cap; }),
                qPrintable(QStringLiteral("%1 of %2 had two pages").arg(crowd->openAndAnswered(2)).arg(cap)));
            break;
        }
        case Load::wholeHeadsUnreadReopening: {
            // Each client's state is looked at every 5 ms.
            const int clients = dripBytes;
            crowd = std::make_unique<Crowd>(world.port, httpGet("/"), true);
            crowd->keepOneRequestWaitingUnread(5);
            crowd->open(clients);
            QVERIFY(waitFor([&] { return crowd->connected() >= clients; }));
            // Then twice the grace: the places under the cap hold answers
            // that stall, and those beyond it requests that wait for room.
            QElapsedTimer crowded;
            crowded.start();
            QVERIFY(waitFor([&] { return crowded.elapsed() >= 1000; }));
            break;
        }
        case Load::pipelinedWithoutEndUnread: {
            crowd = std::make_unique<Crowd>(world.port, QByteArray(), false);
            crowd->readNothing();
            crowd->pipeline(paddedOverviewRequest().repeated(200), 25);
            crowd->open(dripBytes);
            QVERIFY(waitFor([&] { return crowd->holdingUnread() == dripBytes; }));
            // The agent holds every one back (it reads from none of them for
            // eight intervals in a row; under the sanitizer it takes a while
            // to answer the requests that come before), then a second more:
            // well past the grace.
            QVERIFY2(waitUntil([&] { return crowd->backedUpIntervals() >= 8; }, 90s),
                "the agent reads the pipelined requests on, however many answers wait unsent");
            QElapsedTimer heldBack;
            heldBack.start();
            QVERIFY(waitFor([&] { return heldBack.elapsed() >= 1000; }));
            QCOMPARE(crowd->connected(), cap);
            break;
        }
        }

        // Fresh clients one after another: each is answered, and at most one
        // waits a second or more (a lock-out holds every one back; a busy
        // machine may hold one). Where the crowd keeps the places for
        // handlers busy, for an ordinary page too, which takes one of them:
        // it waits its turn behind the crowd's pages that wait for a place
        // (at most one a connection): on a slow or busy machine, up to twice
        // what as many pages took there before the crowd came (the crowd's
        // own work shares the agent's time).
        QList<QByteArray> paths { "/health" };
        if (pageToo)
            paths << "/";
        for (const QByteArray& path : std::as_const(paths)) {
            checkFreshClients(world.port, path, path == "/health" ? 1000 : std::max<qint64>(1000, 2 * pagesAhead));
            if (QTest::currentTestFailed())
                return;
        }
        if (keptAlive) {
            QVERIFY2(waitUntil([&] { return keptAlive->ended(); }, 60s),
                qPrintable(QStringLiteral("the download stalled after %1 bytes").arg(keptAlive->receivedBytes())));
            QVERIFY2(!keptAlive->cut(),
                qPrintable(QStringLiteral("the download was cut after %1 bytes, %2 answers whole")
                               .arg(keptAlive->receivedBytes())
                               .arg(keptAlive->answers())));
            // Its connection answers on.
            keptAlive->download(httpGet("/health"), 1);
            QVERIFY(waitFor([&] { return keptAlive->ended(); }));
            QVERIFY2(!keptAlive->cut(), "the connection was cut after the download");
        }
        // Room was made, from the readers (each sees its end once it has read
        // what the agent sent before it), but for the WebSocket that takes
        // nothing.
        if (atWorkAmongReaders && !webSocketReadsNothing)
            QVERIFY2(waitUntil([&] { return crowd->closed() > 0; }, 30s), "no reader was cut");
        if (load == Load::quietWebSocketAmongSteadyReadersReopening) {
            QVERIFY2(!webSocketCut, "the quiet WebSocket was cut");
            QCOMPARE(webSocket.state(), QAbstractSocket::ConnectedState);
        }
        if (webSocketReadsNothing) {
            // The WebSocket made room, and no reader had to. (Its client,
            // which reads nothing, sees the reset in its system's state.)
            const auto reset = [&] {
                tcp_info info {};
                socklen_t length = sizeof info;
                return webSocketCut
                    || (::getsockopt(int(webSocket.socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &length) == 0
                        && info.tcpi_state != TCP_ESTABLISHED);
            };
            QVERIFY2(waitFor(reset), "the WebSocket that reads nothing was not cut");
            QCOMPARE(crowd->closed(), 0);
        }
        crowd->stop();
    }

    void aBurstOfOrdinaryClientsIsAnsweredWhole_data()
    {
        // Each client keeps its connection open after its answer, as a
        // browser does, or asks for it to close.
        QTest::addColumn<bool>("keepAlive");
        QTest::newRow("kept alive") << true;
        QTest::newRow("closing") << false;
    }

    // At the cap of 14, a burst of 30 ordinary clients, each opening one
    // connection and asking for the overview page at once, and reading it:
    // the pages in the making take every place (under a sanitizer a while),
    // and nothing can be cut, but each client gets its page whole, none is
    // closed unanswered.
    void aBurstOfOrdinaryClientsIsAnsweredWhole()
    {
        QFETCH(bool, keepAlive);
        AgentTestWorld::Options options;
        options.workspaceMode = false;
        options.serverLimits = WorkspaceAgentCodeServerProxy::serverLimits(300);
        const int cap = options.serverLimits->maxConnections;
        QCOMPARE(cap, 14);
        AgentTestWorld world(options);
        world.startServing({ world.project("p-1", "shop") });

        constexpr int clients = 30;
        // Each sends its request as soon as it is connected (a client that
        // waited for the others would be a silent newcomer meanwhile).
        const QByteArray request = httpGet("/", keepAlive ? QByteArray() : QByteArray("Connection: close\r\n"));
        std::vector<std::unique_ptr<RawHttpClient>> burst;
        for (int i = 0; i < clients; ++i) {
            RawHttpClient* const client = burst.emplace_back(std::make_unique<RawHttpClient>()).get();
            QObject::connect(&client->socket(), &QTcpSocket::connected, &client->socket(),
                [client, &request] { client->send(request); });
            client->socket().connectToHost(QHostAddress::LocalHost, world.port);
        }
        // One deadline for the whole burst: those closed unanswered wait
        // for nothing.
        const QDeadlineTimer deadline(30000);
        QStringList faults;
        for (int i = 0; i < clients; ++i) {
            const auto answer = burst.at(size_t(i))->read(false, int(std::max<qint64>(deadline.remainingTime(), 1)));
            if (!answer || answer->status != 200 || !answer->body.contains("shop"))
                faults << QStringLiteral("client %1: %2")
                              .arg(i)
                              .arg(answer ? QString::number(answer->status) : QStringLiteral("no answer"));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
    }

    void anOrdinaryClientGetsItsPageAmongRequestsLeftUnread_data()
    {
        // Clients of the crowd beyond the cap.
        QTest::addColumn<int>("extra");
        QTest::newRow("twenty more than the cap, reopening") << 20;
        QTest::newRow("forty more than the cap, reopening") << 40;
        QTest::newRow("eighty more than the cap, reopening") << 80;
    }

    // At the cap of 14, a crowd of clients that each send one whole request
    // for the overview page and read nothing of the answer, opening another
    // connection as soon as the agent closes theirs or begins to answer on
    // it: the places under the cap hold answers left unread, those beyond it
    // requests that wait for room, and the system's queue more of them. Three
    // plain clients that read what they are sent and, answered 503, ask again
    // after the Retry-After each get the page within 3 s of their first
    // request, and then a fresh client gets /health within a second, three
    // times over (a busy machine may hold one), in the same crowd. Where
    // the requests beyond the cap gave way in turn, whatever the crowd left
    // unread, the plain clients' were refused again and again: a page came
    // after 1.1 to 20 s, or none within 5 s; where they were served in their
    // order, but only as fast as answers left unread for 0.1 s made room,
    // /health waited behind the whole crowd for 1.1 s with eighty more than
    // the cap.
    void anOrdinaryClientGetsItsPageAmongRequestsLeftUnread()
    {
        QFETCH(int, extra);
        AgentTestWorld::Options options;
        options.workspaceMode = false;
        options.serverLimits = WorkspaceAgentCodeServerProxy::serverLimits(300);
        const int cap = options.serverLimits->maxConnections;
        QCOMPARE(cap, 14);
        AgentTestWorld world(options);
        world.startServing({ world.project("p-1", "shop") });

        const int crowdClients = cap + extra;
        Crowd crowd(world.port, httpGet("/"), true);
        crowd.keepOneRequestWaitingUnread(5);
        crowd.open(crowdClients);
        QVERIFY(waitFor([&] { return crowd.connected() >= crowdClients; }));
        // Twice the grace: the places under the cap hold answers that stall.
        QElapsedTimer crowded;
        crowded.start();
        QVERIFY(waitFor([&] { return crowded.elapsed() >= 1000; }));

        constexpr qint64 boundMs = 3000;
        std::vector<std::unique_ptr<RetryingClient>> clients;
        // A third of a second apart: clients refused together would ask
        // again together.
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                QTest::qWait(300);
            clients.push_back(std::make_unique<RetryingClient>(world.port));
        }
        const auto allEnded = [&] {
            return std::all_of(clients.cbegin(), clients.cend(), [](const auto& client) { return client->ended(); });
        };
        // A little past the bound, so that a late page still shows its time.
        waitUntil(allEnded, std::chrono::milliseconds(boundMs + 2000));
        QStringList outcomes;
        bool allInTime = true;
        for (const auto& client : clients) {
            const std::optional<qint64> ms = client->answeredAfterMs();
            allInTime = allInTime && ms && *ms <= boundMs;
            outcomes << (!client->fault().isEmpty() ? client->fault()
                                : ms                ? QStringLiteral("page after %1 ms").arg(*ms)
                                                    : QStringLiteral("no page"))
                    + QStringLiteral(" (%1 refused)").arg(client->refusals());
        }
        const QString summary = outcomes.join(QStringLiteral(", "));
        qInfo("%s", qPrintable(summary));
        QVERIFY2(allInTime, qPrintable(summary));

        // As in the lock-out table: each is answered, and at most one waits
        // a second or more (a busy machine may hold one).
        QStringList healthTimes;
        int slow = 0;
        for (int fresh = 0; fresh < 3; ++fresh) {
            qint64 ms = 0;
            checkFreshClient(world.port, &ms);
            if (QTest::currentTestFailed())
                return;
            healthTimes << QString::number(ms);
            slow += ms >= 1000 ? 1 : 0;
        }
        const QString health = QStringLiteral("/health after %1 ms").arg(healthTimes.join(QStringLiteral(", ")));
        qInfo("%s", qPrintable(health));
        QVERIFY2(slow <= 1, qPrintable(health));
        crowd.stop();
    }

    void aBusyClientKeepsItsPlaceAgainstNewcomersWithoutARequest_data()
    {
        QTest::addColumn<BusyClient>("busy");
        // What each newcomer sends before it falls silent.
        QTest::addColumn<QByteArray>("newcomersSend");
        // Each newcomer closed opens another.
        QTest::addColumn<bool>("reopening");
        const QByteArray halfAHead = "GET /health HTTP/1.1\r\nHo";
        const std::pair<const char*, BusyClient> busyClients[] = {
            { "a live WebSocket quiet for a second", BusyClient::quietWebSocket },
            { "an upload at 2.5 MiB/s", BusyClient::upload },
        };
        for (const auto& [name, busy] : busyClients) {
            QTest::addRow("%s, silent newcomers", name) << busy << QByteArray() << false;
            QTest::addRow("%s, newcomers that send one byte", name) << busy << QByteArray("G") << false;
            QTest::addRow("%s, newcomers that send half a head", name) << busy << halfAHead << false;
            QTest::addRow("%s, newcomers that send half a head, reopening", name) << busy << halfAHead << true;
        }
    }

    // At the cap (14 connections), a burst of newcomers, one more than the
    // cap, that send nothing, or the start of a request and then nothing:
    // they make room among themselves (one without a whole head 10 ms after
    // its accept is no better than a silent one).
    void aBusyClientKeepsItsPlaceAgainstNewcomersWithoutARequest()
    {
        QFETCH(BusyClient, busy);
        QFETCH(QByteArray, newcomersSend);
        QFETCH(bool, reopening);
        AgentTestWorld::Options options;
        options.workspaceMode = false;
        options.serverLimits = WorkspaceAgentCodeServerProxy::serverLimits(300);
        const int cap = options.serverLimits->maxConnections;
        QCOMPARE(cap, 14);
        AgentTestWorld world(options);
        if (busy == BusyClient::quietWebSocket) {
            const QString script = world.kit.makeFile(
                world.kit.temporaryFolder() + QStringLiteral("/web_socket_code_server.py"), kWebSocketCodeServer);
            world.runBeforeCodeServer(
                QStringLiteral("exec /usr/bin/python3 %1 \"$@\"\n").arg(core::shellQuote(script)));
        }
        world.startServing({ world.project("p-1", "shop") });
        QCOMPARE(world.request("POST", "/projects/shop/start").head.status, 200);

        QTcpSocket client;
        QByteArray received;
        bool cut = false;
        QObject::connect(&client, &QTcpSocket::readyRead, &client, [&] { received += client.readAll(); });
        QObject::connect(&client, &QTcpSocket::disconnected, &client, [&] { cut = true; });
        client.connectToHost(QHostAddress::LocalHost, world.port);
        QVERIFY(waitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }));
        // An upload of 8 MiB in pieces of 64 KiB every 25 ms.
        constexpr qint64 uploadBytes = 8 * 1024 * 1024;
        qint64 sent = 0;
        QTimer pump;
        QObject::connect(&pump, &QTimer::timeout, &client, [&] {
            const qint64 piece = std::min<qint64>(64 * 1024, uploadBytes - sent);
            if (piece > 0 && client.state() == QAbstractSocket::ConnectedState) {
                client.write(QByteArray(piece, 'u'));
                sent += piece;
            }
        });
        if (busy == BusyClient::quietWebSocket) {
            client.write(webSocketUpgrade(world.port));
            QVERIFY(waitFor([&] { return received.startsWith("HTTP/1.1 101 "); }));
            // Quiet for a second, as a terminal waiting for its user: longer
            // than any grace at the cap.
            QElapsedTimer quiet;
            quiet.start();
            QVERIFY(waitFor([&] { return quiet.elapsed() >= 1000; }));
        } else {
            client.write("PUT /project/shop/upload HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(world.port)
                + "\r\nContent-Length: " + QByteArray::number(uploadBytes) + "\r\n\r\n");
            pump.start(25);
            QVERIFY(waitFor([&] { return sent >= 2 * 1024 * 1024; }));
        }

        // Every place but the busy client's taken, and two more newcomers:
        // each makes room once the crowd has closed a place for it. A
        // reopening crowd goes on for many times its number.
        Crowd newcomers(world.port, newcomersSend, reopening);
        newcomers.open(cap + 1);
        const int closedNewcomers = reopening ? 10 * cap : 2;
        QVERIFY(waitFor([&] { return newcomers.closed() >= closedNewcomers || cut; }));
        if (busy == BusyClient::quietWebSocket) {
            // Round trips through the server after that room was made: a cut
            // would have reached the client by then.
            checkFreshClients(world.port);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(!cut, "the quiet WebSocket was cut");
            QVERIFY(client.state() == QAbstractSocket::ConnectedState);
        } else {
            QVERIFY(waitFor([&] { return received.contains("\r\n\r\n") || cut; }));
            QVERIFY2(!cut || received.contains("\r\n\r\n"),
                qPrintable(QStringLiteral("the upload was cut after %1 bytes").arg(sent)));
            QVERIFY2(received.startsWith("HTTP/1.1 200 "), received.constData());
            QVERIFY2(
                received.endsWith("code-server PUT /upload " + QByteArray::number(uploadBytes)), received.constData());
        }
        newcomers.stop();
    }
};

CORVANE_TEST_MAIN(TestWorkspaceAgentConnectionLimits)
#include "tst_workspace_agent_connection_limits.moc"
