#include "local_socket_deep_link_receiver.h"

#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace corvane::platform {

namespace {

constexpr qsizetype kMaxMessageBytes = 8 * 1024;
// How long a running instance has to take a later launch's connection.
constexpr int kTakeOverMs = 500;
// How long a taken connection may hold the link back.
constexpr int kSendMs = 1000;

// A descriptor closed when it goes out of scope.
class SocketDescriptor final {
public:
    explicit SocketDescriptor(int descriptor = -1)
        : m_descriptor(descriptor)
    {
    }
    ~SocketDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Q_DISABLE_COPY_MOVE(SocketDescriptor)

    int get() const { return m_descriptor; }
    int release() { return std::exchange(m_descriptor, -1); }
    void reset(int descriptor)
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = descriptor;
    }

private:
    int m_descriptor;
};

// The socket's address; false when the path does not fit into one.
bool unixAddress(const QString& path, sockaddr_un* address)
{
    const QByteArray encoded = QFile::encodeName(path);
    *address = {};
    address->sun_family = AF_UNIX;
    if (encoded.isEmpty() || size_t(encoded.size()) >= sizeof(address->sun_path))
        return false;
    std::memcpy(address->sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

void setTimeLimit(int descriptor, int option, int milliseconds)
{
    const timeval limit { milliseconds / 1000, (milliseconds % 1000) * 1000 };
    ::setsockopt(descriptor, SOL_SOCKET, option, &limit, sizeof(limit));
}

// The socket is created user-only; the peer's uid is checked as well, on
// both ends: a link from another account is never taken, and none is handed
// to a socket another account listens on.
bool peerIsSameUser(int descriptor)
{
    struct ucred credentials { };
    socklen_t length = sizeof(credentials);
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

enum class Reach {
    connected, // a live owner took the connection
    nobody, // no socket there, or nobody listens on it (its owner is gone)
    busy, // an owner listens but did not take the connection in time
};

// Connects to the socket at the path. A listener whose queue is full holds
// the connection back for up to kTakeOverMs.
Reach connectTo(const QString& path, SocketDescriptor* connection)
{
    sockaddr_un address;
    if (!unixAddress(path, &address))
        return Reach::nobody;
    SocketDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return Reach::busy;
    setTimeLimit(socket.get(), SO_SNDTIMEO, kTakeOverMs);
    int result = 0;
    do {
        result = ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return errno == ENOENT || errno == ECONNREFUSED ? Reach::nobody : Reach::busy;
    connection->reset(socket.release());
    return Reach::connected;
}

// Writes all bytes within the socket's send limit.
bool writeAll(int descriptor, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count
            = ::send(descriptor, bytes.constData() + written, size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

// One later launch's connection: collects its line, then is done.
class LinkConnection final : public QObject {
public:
    LinkConnection(int descriptor, QObject* parent)
        : QObject(parent)
        , m_descriptor(descriptor)
        , m_notifier(descriptor, QSocketNotifier::Read, this)
    {
    }
    ~LinkConnection() override { ::close(m_descriptor); }
    Q_DISABLE_COPY_MOVE(LinkConnection)

    QSocketNotifier* notifier() { return &m_notifier; }

    // Reads what has arrived. The line once it is whole; nothing while more
    // may come. finished() tells that the connection is done either way (its
    // line read, too long, or closed without one).
    std::optional<QString> read()
    {
        char buffer[4096];
        while (!m_finished) {
            const ssize_t count = ::recv(m_descriptor, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return std::nullopt;
            if (count <= 0) {
                m_finished = true;
                return std::nullopt;
            }
            m_pending.append(buffer, count);
            if (m_pending.size() > kMaxMessageBytes) {
                m_finished = true;
                return std::nullopt;
            }
            const qsizetype end = m_pending.indexOf('\n');
            if (end >= 0) {
                m_finished = true;
                return QString::fromUtf8(m_pending.left(end)).trimmed();
            }
        }
        return std::nullopt;
    }
    bool finished() const { return m_finished; }

private:
    int m_descriptor;
    QSocketNotifier m_notifier;
    QByteArray m_pending;
    bool m_finished = false;
};

} // namespace

std::optional<QString> LocalSocketDeepLinkReceiver::linkFromArguments(
    const QStringList& arguments, const QString& scheme)
{
    const QString prefix = scheme + QLatin1Char(':');
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i).startsWith(prefix, Qt::CaseInsensitive))
            return arguments.at(i);
    }
    return std::nullopt;
}

std::optional<QString> LocalSocketDeepLinkReceiver::defaultServerName()
{
    // Qt checks that the folder belongs to this user alone (mode 0700).
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return std::nullopt;
    return folder + QStringLiteral("/corvane-app.socket");
}

LocalSocketDeepLinkReceiver::Forward LocalSocketDeepLinkReceiver::forwardToRunningInstance(
    const QString& serverName, const QString& link)
{
    // Launch-time hand-over before any event loop runs; the waits are short
    // and local.
    SocketDescriptor socket;
    switch (connectTo(serverName, &socket)) {
    case Reach::nobody:
        return Forward::noInstance;
    case Reach::busy:
        return Forward::notAnswering;
    case Reach::connected:
        break;
    }
    if (!peerIsSameUser(socket.get()))
        return Forward::noInstance;
    setTimeLimit(socket.get(), SO_SNDTIMEO, kSendMs);
    return writeAll(socket.get(), link.toUtf8() + '\n') ? Forward::delivered : Forward::notAnswering;
}

LocalSocketDeepLinkReceiver::LocalSocketDeepLinkReceiver(std::optional<QString> initialLink, QObject* parent)
    : DeepLinkReceiver(parent)
    , m_initialLink(std::move(initialLink))
{
}

LocalSocketDeepLinkReceiver::~LocalSocketDeepLinkReceiver()
{
    if (m_listener < 0)
        return;
    delete m_listenerNotifier;
    ::close(m_listener);
    // The socket goes with its instance, so the next launch starts afresh.
    ::unlink(QFile::encodeName(m_serverName).constData());
}

bool LocalSocketDeepLinkReceiver::listen(const QString& serverName)
{
    if (m_listener >= 0)
        return true;
    sockaddr_un address;
    if (!unixAddress(serverName, &address))
        return false;
    // Binding never replaces what lies at the path: a socket there is taken
    // over only when its owner is gone (a crashed instance: nobody listens
    // on it), and a live instance's is left alone.
    struct stat existing { };
    if (::lstat(address.sun_path, &existing) == 0) {
        SocketDescriptor probe;
        if (connectTo(serverName, &probe) != Reach::nobody)
            return false;
        ::unlink(address.sun_path);
    }
    SocketDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.get() < 0 || ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return false;
    // For this user only (its folder is private as well); connecting needs
    // write access to the socket file.
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(listener.get(), SOMAXCONN) != 0) {
        ::unlink(address.sun_path);
        return false;
    }
    m_serverName = serverName;
    m_listener = listener.release();
    m_listenerNotifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_listenerNotifier, &QSocketNotifier::activated, this, &LocalSocketDeepLinkReceiver::acceptConnections);
    return true;
}

void LocalSocketDeepLinkReceiver::acceptConnections()
{
    for (;;) {
        const int descriptor = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (!peerIsSameUser(descriptor)) {
            ::close(descriptor);
            continue;
        }
        auto* connection = new LinkConnection(descriptor, this);
        connect(connection->notifier(), &QSocketNotifier::activated, connection, [this, connection] {
            const std::optional<QString> link = connection->read();
            if (!connection->finished())
                return;
            connection->notifier()->setEnabled(false);
            connection->deleteLater();
            if (link)
                deliver(*link);
        });
    }
}

void LocalSocketDeepLinkReceiver::deliver(const QString& link)
{
    if (link.isEmpty())
        Q_EMIT activationRequested();
    else
        Q_EMIT linkReceived(link);
}

} // namespace corvane::platform

#include "moc_local_socket_deep_link_receiver.cpp"
