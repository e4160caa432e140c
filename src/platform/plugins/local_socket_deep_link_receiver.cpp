#include "local_socket_deep_link_receiver.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace corvane::platform {

namespace {

constexpr qsizetype kMaxMessageBytes = 8 * 1024;
// How long a running instance has to take a later launch's connection.
constexpr int kTakeOverMs = 500;

// The socket is created user-only; the peer's uid is checked as well, on
// both ends: a link from another account is never taken, and none is handed
// to a socket another account listens on.
bool peerIsSameUser(QLocalSocket* socket)
{
    struct ucred credentials { };
    socklen_t length = sizeof(credentials);
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

// Nobody listens on the socket: connecting is refused (or it is gone). A
// connection that is taken, or still waits to be, means a live owner.
bool ownerIsGone(const QString& serverName)
{
    QLocalSocket probe;
    probe.connectToServer(serverName);
    if (probe.waitForConnected(kTakeOverMs)) {
        probe.abort();
        return false;
    }
    return probe.error() == QLocalSocket::ServerNotFoundError || probe.error() == QLocalSocket::ConnectionRefusedError;
}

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
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(kTakeOverMs)) {
        const QLocalSocket::LocalSocketError error = socket.error();
        if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
            return Forward::noInstance;
        return Forward::notAnswering;
    }
    if (!peerIsSameUser(&socket)) {
        socket.abort();
        return Forward::noInstance;
    }
    socket.write(link.toUtf8() + '\n');
    socket.flush();
    const bool sent = socket.bytesToWrite() == 0 || socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return sent ? Forward::delivered : Forward::notAnswering;
}

LocalSocketDeepLinkReceiver::LocalSocketDeepLinkReceiver(std::optional<QString> initialLink, QObject* parent)
    : DeepLinkReceiver(parent)
    , m_initialLink(std::move(initialLink))
{
}

bool LocalSocketDeepLinkReceiver::listen(const QString& serverName)
{
    if (m_server)
        return true;
    // Listening with user-only access puts the new socket in place by a
    // rename, which would silently replace a live instance's socket: what
    // lies at the path is looked at first, and taken over only when its
    // owner is gone (a crashed instance: nobody listens on it).
    const QFileInfo existing(serverName);
    if (existing.exists() || existing.isSymLink()) {
        if (!ownerIsGone(serverName))
            return false;
        QLocalServer::removeServer(serverName);
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverName)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, &LocalSocketDeepLinkReceiver::acceptConnection);
    return true;
}

void LocalSocketDeepLinkReceiver::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LocalSocketDeepLinkReceiver::readMessage(QLocalSocket* socket)
{
    if (socket->bytesAvailable() > kMaxMessageBytes) {
        socket->abort();
        return;
    }
    if (!socket->canReadLine())
        return;
    const QString link = QString::fromUtf8(socket->readLine()).trimmed();
    socket->disconnectFromServer();
    if (link.isEmpty())
        Q_EMIT activationRequested();
    else
        Q_EMIT linkReceived(link);
}

} // namespace corvane::platform

#include "moc_local_socket_deep_link_receiver.cpp"
