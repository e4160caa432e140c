/*
 * Plays scripted browser connections against a local server from a forked child, so that they race
 * the server instead of sharing its thread. run() packs port, window, steps and request bytes into
 * one message on a socket pair. In the child, serve() hands each message to a Script, which works
 * through it, closes its connections and lets a one-byte answer go back. watch() turns that
 * answer, or the end of the channel, into finished(). The child takes one message at a time into
 * static buffers, so scripts never overlap. Closing the channel in stop() is what ends the child.
 */
#include "browser_runner.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::fuzz {

namespace {

// One message from the fuzzer: port (2 bytes), window (1), length of the
// steps (2), the steps, the request bytes. Large enough for the longest
// input.
constexpr size_t maxMessage = 64 * 1024;
// A read waits this long for its first byte (the server's first answer
// in a process under AddressSanitizer takes its time), then ends after a
// pause of quietMs.
constexpr int firstByteMs = 250;
constexpr int quietMs = 100;
constexpr int64_t scriptLimitMs = 3000;
constexpr int64_t finalReadLimit = 4 * 1024 * 1024;

// Everything below runs in the child, which allocates nothing.
unsigned char g_message[maxMessage];
char g_buffer[64 * 1024];

// Monotonic, so a change of the wall clock can't move a script's deadline. 12 s and 345678901 ns
// give 12345.
int64_t nowMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class Script {
public:
    Script(const unsigned char* message, size_t size)
    {
        // Without a whole header the defaults stay: no steps and no request bytes, so run() opens
        // no connection and the parent still gets its answer.
        if (size < 5)
            return;
        m_port = uint16_t(message[0] << 8 | message[1]);
        m_window = BrowserRunner::windows[message[2] % 4];
        // The stated length is capped by what really arrived, which keeps both pointers below
        // inside the message. With 20 bytes and a stated length of 7 there are 3 steps, the odd
        // byte is dropped, and the request is the 8 bytes from offset 12.
        const size_t stepBytes = std::min<size_t>(size_t(message[3] << 8 | message[4]), size - 5);
        m_steps = message + 5;
        m_stepCount = stepBytes / 2;
        m_request = message + 5 + stepBytes;
        m_requestSize = size - 5 - stepBytes;
    }

    void run()
    {
        m_deadline = nowMs() + scriptLimitMs;
        for (size_t i = 0; i < m_stepCount && !late(); ++i)
            step(m_steps[2 * i], m_steps[2 * i + 1]);
        // Past the deadline nothing more is sent or read: both connections are reset, and the
        // parent isn't kept waiting for the final reads.
        if (late()) {
            for (int& fd : m_fds)
                reset(fd);
            return;
        }
        if (m_sent < m_requestSize)
            sendRequestBytes(current(), m_requestSize - m_sent);
        for (int& fd : m_fds) {
            if (fd < 0)
                continue;
            read(fd, finalReadLimit, false);
            ::close(fd);
            fd = -1;
        }
    }

private:
    bool late() const { return nowMs() > m_deadline; }

    // The current connection, connected at its first use; -1 when that
    // failed or it was closed.
    int current()
    {
        int& fd = m_fds[m_current];
        // m_used outlives the descriptor, so a connection that was closed, reset or refused isn't
        // opened again; later steps on it get -1 and do nothing.
        if (fd == -1 && !m_used[m_current]) {
            m_used[m_current] = true;
            fd = ::socket(AF_INET, SOCK_STREAM, 0);
            // Set before connect(), because TCP settles the window scale in the handshake.
            if (m_window > 0)
                ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &m_window, sizeof m_window);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons(m_port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                ::close(fd);
                fd = -1;
            }
        }
        return fd;
    }

    void step(unsigned char op, unsigned char argument)
    {
        // Connects even for a pause or a switch, so the server may see a connection that never
        // sends a byte.
        const int fd = current();
        switch (op % 12) {
        case 0:
            sendRequestBytes(fd, argument == 0 ? m_requestSize - m_sent : argument);
            break;
        case 1:
            sendRequestBytes(fd, m_requestSize - m_sent);
            break;
        case 2:
            // Argument 10 reads up to 1024 bytes, 23 up to 8 MiB, and 24 starts again at 1 byte.
            read(fd, int64_t(1) << (argument % 24), false);
            break;
        case 3:
            read(fd, int64_t(1) << (argument % 21), true);
            break;
        case 4:
            readHead(fd);
            break;
        case 5:
            ::usleep(useconds_t(argument) * 20);
            break;
        case 6:
            if (fd >= 0)
                ::close(fd);
            m_fds[m_current] = -1;
            break;
        case 7:
            reset(m_fds[m_current]);
            break;
        case 8:
            if (fd >= 0)
                ::shutdown(fd, SHUT_WR);
            break;
        case 9:
            // Only flips the index between 0 and 1; the other connection is opened by the next
            // step that uses it.
            m_current ^= 1;
            break;
        case 10:
            if (fd >= 0)
                (void)::recv(fd, g_buffer, std::min<size_t>(size_t(argument) * 64, sizeof g_buffer), MSG_DONTWAIT);
            break;
        default:
            if (fd >= 0) {
                pollfd readable { fd, POLLIN, 0 };
                (void)::poll(&readable, 1, firstByteMs);
            }
            break;
        }
    }

    static void reset(int& fd)
    {
        if (fd < 0)
            return;
        // With a linger time of zero, close() drops unsent data and sends RST instead of the usual
        // FIN.
        const linger immediately { 1, 0 };
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately);
        ::close(fd);
        fd = -1;
    }

    void sendRequestBytes(int fd, size_t count)
    {
        // Keeps m_sent from passing m_requestSize, so the subtractions here and in the callers
        // can't wrap. With 90 of 100 bytes used, a step asking for 50 gets 10.
        count = std::min(count, m_requestSize - m_sent);
        // A closed connection uses up nothing: the bytes stay for the other one.
        if (fd < 0 || count == 0)
            return;
        // Sent whole, as a browser would, unless the server stops taking it.
        size_t done = 0;
        while (done < count && !late()) {
            const ssize_t sent = ::send(fd, m_request + m_sent + done, count - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                done += size_t(sent);
                continue;
            }
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                break;
            // The socket's buffer is full or the call was interrupted: wait for room, but only
            // quietMs, so that a server that stopped reading can't hold the script.
            pollfd writable { fd, POLLOUT, 0 };
            if (::poll(&writable, 1, quietMs) <= 0)
                break;
        }
        // The whole share counts as used even when sending stopped early; the next send goes on
        // behind it.
        m_sent += count;
    }

    void read(int fd, int64_t limit, bool slowly)
    {
        int64_t got = 0;
        while (fd >= 0 && got < limit && !late()) {
            pollfd readable { fd, POLLIN, 0 };
            // The deadline is checked only between waits, so a read can overrun it by one wait,
            // 250 ms at most.
            if (::poll(&readable, 1, got == 0 ? firstByteMs : quietMs) <= 0)
                return;
            const size_t piece = slowly ? 512 : sizeof g_buffer;
            // Never takes more than the limit: with 600 bytes allowed, a slow read asks for 512
            // and then for 88. The content is thrown away.
            const ssize_t n = ::recv(fd, g_buffer, std::min<int64_t>(int64_t(piece), limit - got), 0);
            if (n <= 0)
                return;
            got += n;
            if (slowly)
                ::usleep(50);
        }
    }

    void readHead(int fd)
    {
        // The last bytes seen, to find "\r\n\r\n" across reads.
        uint32_t last = 0;
        int64_t got = 0;
        while (fd >= 0 && got < 64 * 1024 && !late()) {
            pollfd readable { fd, POLLIN, 0 };
            if (::poll(&readable, 1, got == 0 ? firstByteMs : quietMs) <= 0)
                return;
            // One byte at a time: nothing after the head is taken.
            char byte = 0;
            if (::recv(fd, &byte, 1, 0) != 1)
                return;
            ++got;
            // Shifting drops the oldest byte, so last holds the latest four; they match once CR LF
            // CR LF has come in a row, however the server split it.
            last = last << 8 | uint8_t(byte);
            if (last == 0x0d0a0d0a)
                return;
        }
    }

    uint16_t m_port = 0;
    int m_window = 0;
    // Points into g_message, as m_request does, so a Script must be done before the next message
    // is received.
    const unsigned char* m_steps = nullptr;
    size_t m_stepCount = 0;
    const unsigned char* m_request = nullptr;
    size_t m_requestSize = 0;
    size_t m_sent = 0;
    int m_fds[2] = { -1, -1 };
    bool m_used[2] = { false, false };
    int m_current = 0;
    int64_t m_deadline = 0;
};

[[noreturn]] void serve(int channel, pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after prctl(); one that died before it shows
    // here as a changed parent id.
    if (::getppid() != parent)
        ::_exit(0);
    while (true) {
        // SOCK_SEQPACKET keeps message borders, so one recv() is exactly one script. Zero means
        // that the parent closed its end.
        const ssize_t size = ::recv(channel, g_message, sizeof g_message, 0);
        if (size <= 0)
            ::_exit(0);
        Script(g_message, size_t(size)).run();
        const char done = 'd';
        if (::send(channel, &done, 1, MSG_NOSIGNAL) != 1)
            ::_exit(0);
    }
}

} // namespace

BrowserRunner::BrowserRunner()
{
    int ends[2] = { -1, -1 };
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    // Taken before the fork, since the child could no longer tell its first parent from the one
    // that adopted it.
    const pid_t parent = ::getpid();
    m_child = ::fork();
    if (m_child == 0) {
        ::close(ends[0]);
        serve(ends[1], parent);
    }
    ::close(ends[1]);
    // Without a child the channel stays -1, so isRunning() and run() report false.
    if (m_child < 0) {
        ::close(ends[0]);
        return;
    }
    m_channel = ends[0];
}

BrowserRunner::~BrowserRunner()
{
    stop();
}

void BrowserRunner::stop()
{
    // The order matters: the notifier goes before the descriptor it watches, and the channel
    // closes before waitpid(), which would otherwise wait for a child still blocked in recv(). A
    // script under way is waited for. A second call finds nothing left to do.
    delete std::exchange(m_notifier, nullptr);
    if (m_channel >= 0)
        ::close(std::exchange(m_channel, -1));
    if (m_child > 0) {
        // It ends at the end of its channel.
        int status = 0;
        while (::waitpid(m_child, &status, 0) < 0 && errno == EINTR) { }
        m_child = -1;
    }
}

void BrowserRunner::watch()
{
    if (m_channel < 0 || m_notifier)
        return;
    m_notifier = new QSocketNotifier(m_channel, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char done = 0;
        const ssize_t got = ::recv(m_channel, &done, 1, MSG_DONTWAIT);
        if (got == 0) {
            // The process is gone: nothing more will run.
            m_notifier->setEnabled(false);
            ::close(std::exchange(m_channel, -1));
        }
        // finished() also comes for a lost process, with the channel already -1, so a waiting loop
        // wakes and can ask isRunning(). A read that found nothing emits nothing.
        if (got == 1 || got == 0)
            Q_EMIT finished();
    });
}

bool BrowserRunner::run(quint16 port, int window, QByteArrayView steps, QByteArrayView requestBytes)
{
    if (m_channel < 0)
        return false;
    // The length field has two bytes, so longer steps are cut to 65535.
    const qsizetype stepBytes = std::min<qsizetype>(steps.size(), 0xffff);
    QByteArray message;
    message.reserve(5 + stepBytes + requestBytes.size());
    message.append(char(port >> 8)).append(char(port & 0xff)).append(char(window));
    message.append(char(stepBytes >> 8)).append(char(stepBytes & 0xff));
    message.append(steps.first(stepBytes)).append(requestBytes);
    // The child's buffer holds no more than this. The cut takes request bytes first; with 65535
    // step bytes it also takes the last 4 of those, and the child's own cap on the length allows
    // for that.
    message.truncate(qsizetype(maxMessage));
    return ::send(m_channel, message.constData(), size_t(message.size()), MSG_NOSIGNAL) == message.size();
}

} // namespace corvane::fuzz

#include "moc_browser_runner.cpp"
