#include "loopback_port_probe.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <coroutine>

namespace corvane::remote {

namespace {

// Waits until a connecting socket is connected, failed, or the limit passed.
class ConnectAwaiter {
public:
    // The timer belongs to the waiting coroutine.
    ConnectAwaiter(QTcpSocket& socket, QTimer& timer, std::chrono::milliseconds limit)
        : m_socket(socket)
        , m_timer(timer)
        , m_limit(limit)
    {
        m_timer.setSingleShot(true);
    }

    bool await_ready() const { return settled(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        const auto resume = [this, waiting] {
            QObject::disconnect(m_connected);
            QObject::disconnect(m_failed);
            QObject::disconnect(m_expired);
            m_timer.stop();
            waiting.resume();
        };
        m_connected = QObject::connect(&m_socket, &QTcpSocket::connected, &m_socket, resume);
        m_failed = QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &m_socket, resume);
        m_expired = QObject::connect(&m_timer, &QTimer::timeout, &m_socket, resume);
        m_timer.start(m_limit);
    }
    void await_resume() const { }

private:
    bool settled() const
    {
        return m_socket.state() == QAbstractSocket::ConnectedState
            || m_socket.state() == QAbstractSocket::UnconnectedState;
    }

    QTcpSocket& m_socket;
    QTimer& m_timer;
    std::chrono::milliseconds m_limit;
    QMetaObject::Connection m_connected;
    QMetaObject::Connection m_failed;
    QMetaObject::Connection m_expired;
};

} // namespace

QCoro::Task<bool> loopbackPortAnswers(quint16 port, std::chrono::milliseconds limit)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    QTimer timer;
    ConnectAwaiter settled(socket, timer, limit);
    co_await settled;
    const bool answered = socket.state() == QAbstractSocket::ConnectedState;
    socket.abort();
    co_return answered;
}

} // namespace corvane::remote
