#include "http_client_connection.h"

#include <QTcpSocket>

namespace corvane::net {

HttpClientConnection::HttpClientConnection(QString key, QObject* parent)
    : QObject(parent)
    , m_key(std::move(key))
    , m_socket(new QTcpSocket(this))
{
    m_socket->setReadBufferSize(readBufferBytes);
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] { Q_EMIT expired(this); });
    // While idle, anything from the peer ends the connection: a close, or
    // bytes nobody asked for.
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        if (m_idle)
            Q_EMIT expired(this);
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_idle)
            Q_EMIT expired(this);
    });
}

void HttpClientConnection::startIdle(std::chrono::milliseconds idleTime)
{
    m_idle = true;
    m_idleTimer.start(idleTime);
}

void HttpClientConnection::stopIdle()
{
    m_idle = false;
    m_idleTimer.stop();
}

bool HttpClientConnection::isReusable() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0;
}

void HttpClientConnection::discard()
{
    stopIdle();
    m_socket->disconnect(this);
    m_socket->abort();
    deleteLater();
}

} // namespace corvane::net
