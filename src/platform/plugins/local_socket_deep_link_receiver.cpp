#include "local_socket_deep_link_receiver.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace corvane::platform {

namespace {

constexpr qsizetype kMaxMessageBytes = 8 * 1024;

// The socket is created user-only; the peer's uid is checked as well, so a
// link from another account is never taken even if the file mode is changed.
bool peerIsSameUser(QLocalSocket* socket)
{
    struct ucred credentials { };
    socklen_t length = sizeof(credentials);
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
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

bool LocalSocketDeepLinkReceiver::forwardToRunningInstance(const QString& serverName, const QString& link)
{
    // Launch-time hand-over before any event loop runs; the waits are short
    // and local.
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(link.toUtf8() + '\n');
    socket.flush();
    const bool sent = socket.bytesToWrite() == 0 || socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return sent;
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
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverName)) {
        // A socket left behind by a crashed instance: nobody answered the
        // forward, so it is stale.
        QLocalServer::removeServer(serverName);
        if (!server->listen(serverName)) {
            delete server;
            return false;
        }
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
