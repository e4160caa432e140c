#pragma once

class QObject;

namespace corvane::net {
class WebSocketClient;
}

namespace corvane::remote {

// Lets go of a socket: its signals no longer reach `owner`; an open socket
// gets a few seconds for its closing handshake, one that is not open is cut.
// The socket deletes itself afterwards.
void closeWebSocketGracefully(net::WebSocketClient* socket, QObject* owner);

} // namespace corvane::remote
