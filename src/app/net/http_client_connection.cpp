#include "http_client_connection.h"

#include "http_client_exchange.h"

#include <QTcpSocket>

namespace corvane::net {

HttpClientConnection::HttpClientConnection(QString key, QObject* parent)
    : QObject(parent)
    , m_key(std::move(key))
    , m_socket(new QTcpSocket(this))
{
    m_socket->setReadBufferSize(readBufferBytes);
    // Requests go out whole; waiting for more to send only delays them.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        if (!m_idle)
            return; // in use; the next idle time arms the timer again
        const qint64 unusedFor = m_idleSince.elapsed();
        if (unusedFor < m_idleTime.count()) {
            m_idleTimer.start(int(m_idleTime.count() - unusedFor));
            return;
        }
        Q_EMIT expired(this);
    });
    // The socket's signals go to the exchange that carries a request on it
    // (connected once here, not for every request). While idle, anything
    // from the peer ends the connection: a close, or bytes nobody asked for.
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        if (m_exchange)
            m_exchange->writeRequest();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        if (m_exchange)
            m_exchange->readInput();
        else if (m_idle)
            Q_EMIT expired(this);
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_exchange)
            m_exchange->onPeerClosed();
        else if (m_idle)
            Q_EMIT expired(this);
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_exchange)
            m_exchange->onSocketError();
    });
}

void HttpClientConnection::setExchange(HttpClientExchange* exchange)
{
    m_exchange = exchange;
}

// Idle times come and go with every request: they only note the time, and
// the timer, once armed, checks it when it fires.
void HttpClientConnection::startIdle(std::chrono::milliseconds idleTime)
{
    m_idle = true;
    m_idleTime = idleTime;
    m_idleSince.start();
    if (!m_idleTimer.isActive())
        m_idleTimer.start(idleTime);
}

void HttpClientConnection::stopIdle()
{
    m_idle = false;
}

bool HttpClientConnection::isReusable() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0;
}

void HttpClientConnection::discard()
{
    stopIdle();
    m_idleTimer.stop();
    m_exchange = nullptr;
    m_socket->disconnect(this);
    m_socket->abort();
    deleteLater();
}

} // namespace corvane::net
