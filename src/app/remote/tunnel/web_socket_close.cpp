#include "web_socket_close.h"

#include <QTimer>
#include <QWebSocket>

#include <chrono>

namespace corvane::remote {

namespace {

// A closed socket gets this long for its closing handshake.
constexpr std::chrono::milliseconds kCloseGrace { 5000 };

} // namespace

void closeWebSocketGracefully(QWebSocket* socket, bool open, QObject* owner)
{
    socket->disconnect(owner);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kCloseGrace, socket, &QObject::deleteLater);
    if (open)
        socket->close();
    else
        socket->abort();
}

} // namespace corvane::remote
