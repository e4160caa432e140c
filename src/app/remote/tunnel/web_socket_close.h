#pragma once

class QObject;
class QWebSocket;

namespace corvane::remote {

// Lets go of a socket: its signals no longer reach `owner`; an open socket
// gets a few seconds for its closing handshake, one that never opened is
// aborted. The socket deletes itself afterwards.
void closeWebSocketGracefully(QWebSocket* socket, bool open, QObject* owner);

} // namespace corvane::remote
