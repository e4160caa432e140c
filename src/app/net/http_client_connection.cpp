#include "http_client_connection.h"

#include <QTcpSocket>
#include <QTimerEvent>

namespace corvane::net {

HttpClientConnection::HttpClientConnection(QString host, quint16 port, QObject* parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_port(port)
    , m_socket(new QTcpSocket(this))
{
    m_socket->setReadBufferSize(readBufferBytes);
    // The socket's signals go to the exchange that carries a request on it
    // (connected once here, not for every request). While idle, anything
    // from the peer ends the connection: a close, or bytes nobody asked for.
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        if (m_exchange)
            m_exchange->onConnected();
    });
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_exchange)
            m_exchange->onWritten();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        if (m_exchange)
            m_exchange->onReadable();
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

void HttpClientConnection::setExchange(Listener* exchange)
{
    m_exchange = exchange;
    m_exchangeDue = QDeadlineTimer(QDeadlineTimer::Forever);
}

void HttpClientConnection::setExchangeDeadline(QDeadlineTimer due)
{
    m_exchangeDue = due;
    armTimer(due);
}

void HttpClientConnection::startIdle(std::chrono::milliseconds idleTime)
{
    m_idle = true;
    m_idleDue.setRemainingTime(idleTime);
    armTimer(m_idleDue);
}

void HttpClientConnection::stopIdle()
{
    m_idle = false;
}

// The timer is started only when nothing is armed, or the new time comes
// before the armed one.
void HttpClientConnection::armTimer(QDeadlineTimer due)
{
    if (due.isForever() || (m_timer.isActive() && m_timerDue <= due))
        return;
    m_timerDue = due;
    m_timer.start(int(std::max<qint64>(due.remainingTime(), 0)), Qt::CoarseTimer, this);
}

void HttpClientConnection::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_timer.stop();
    if (m_idle) {
        if (m_idleDue.hasExpired())
            Q_EMIT expired(this);
        else
            armTimer(m_idleDue);
    } else if (m_exchange) {
        if (m_exchangeDue.hasExpired())
            m_exchange->onDeadline(); // sets the next deadline, or ends the exchange
        else
            armTimer(m_exchangeDue);
    }
}

bool HttpClientConnection::isReusable() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0;
}

void HttpClientConnection::discard()
{
    stopIdle();
    m_timer.stop();
    m_exchange = nullptr;
    m_socket->disconnect(this);
    m_socket->abort();
    deleteLater();
}

} // namespace corvane::net

#include "moc_http_client_connection.cpp"
