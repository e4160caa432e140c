/*
 * Sends one fixed byte string to the first request head and tracks which side ends the connection.
 * Received bytes collect in m_request across all connections, and m_answered makes the answer a
 * single event for the peer's lifetime.
 */
#include "raw_loopback_peer.h"

namespace corvane::testing {

RawLoopbackPeer::RawLoopbackPeer(QByteArray answer, bool closeAfterAnswer, QObject* parent)
    : QObject(parent)
    , m_answer(std::move(answer))
    , m_close(closeAfterAnswer)
{
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("RawLoopbackPeer: cannot listen");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting connections, so the queue is
        // drained.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            m_sockets.append(socket);
            connect(socket, &QTcpSocket::disconnected, this, [this] {
                // abort() in dropConnections() also emits disconnected; m_dropping keeps that from
                // counting as the client's doing.
                if (!m_dropping && !m_close)
                    m_clientClosed = true;
            });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                m_request += socket->readAll();
                // A head may arrive in pieces, so the blank line is sought in everything received
                // so far.
                if (m_answered || !m_request.contains("\r\n\r\n"))
                    return;
                m_answered = true;
                socket->write(m_answer);
                if (m_close)
                    socket->disconnectFromHost();
            });
        }
    });
}

QString RawLoopbackPeer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

void RawLoopbackPeer::dropConnections()
{
    m_dropping = true;
    for (const QPointer<QTcpSocket>& socket : std::as_const(m_sockets)) {
        if (socket)
            socket->abort();
    }
    m_sockets.clear();
    m_dropping = false;
}

} // namespace corvane::testing

#include "moc_raw_loopback_peer.cpp"
