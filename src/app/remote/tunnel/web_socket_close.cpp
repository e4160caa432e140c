#include "web_socket_close.h"

#include "net/web_socket_client.h"

namespace corvane::remote {

void closeWebSocketGracefully(net::WebSocketClient* socket, QObject* owner)
{
    socket->disconnect(owner);
    if (socket->isOpen()) {
        // Goes once its closing handshake is over (or its grace time).
        QObject::connect(socket, &net::WebSocketClient::closed, socket, &QObject::deleteLater);
        socket->close();
    } else {
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace corvane::remote
