#pragma once

#include "http_request.h"
#include "http_response.h"

#include <QCoroTask>

#include <memory>

class QTcpSocket;

namespace corvane::net {

// What an HttpServer serves with. For each request the server asks once,
// when the request's head has arrived, for the request's route; everything
// else it asks about that request, and the request itself, go to that route.
class HttpRequestHandler {
public:
    // One request's route, resolved from its head. The server keeps it
    // until the request is answered (or its upgrade handed over).
    class Route {
    public:
        virtual ~Route() = default;

        // Whether the body reaches handle() as it comes (a body stream that
        // the client fills as the route reads it, with no body limit)
        // rather than read whole first.
        virtual bool streamsBody() const { return false; }
        // Whether the request goes on to another server, where it may wait
        // long: it leaves the places the server reserves to the others
        // (HttpServerLimits::reservedActiveRequests).
        virtual bool isProxied() const { return false; }
        // Whether handle() answers at once, from what the route holds: it
        // waits on nothing and touches nothing of the server. The server
        // then runs it as soon as the request has arrived, not from the
        // event loop, and it takes none of the places for requests being
        // handled at once (HttpServerLimits::maxActiveRequests): slow
        // requests holding every place, or queued before it, cannot keep it
        // from answering.
        virtual bool answersAtOnce() const { return false; }
        // Whether a WebSocket upgrade request ("Upgrade: websocket") is
        // handed over to upgrade() rather than answered by handle().
        virtual bool takesUpgrade() const { return false; }

        // Answers the request; its answer may come later, while other
        // requests go on. A failure it raises gets 500 (and a log entry).
        virtual QCoro::Task<HttpResponse> handle(HttpRequest request) = 0;
        // Takes a WebSocket upgrade request and its socket, positioned at
        // the first byte of that request (ready for
        // QWebSocketServer::handleConnection, or for a refusal through
        // HttpServer::respondAndClose), after the answers to the earlier
        // requests of its connection, from the event loop. The socket stays
        // a child of the server, which aborts it in close(); it deletes
        // itself once its connection ends (keep it in a QPointer), and a
        // QWebSocket made from it deletes it together with itself. Without
        // an override the socket is cut.
        virtual void upgrade(const HttpRequest& request, QTcpSocket* socket);
    };

    virtual ~HttpRequestHandler() = default;

    // The route of the request whose head this is (the body and the peer
    // are not there yet). Once per request; a route it cannot give (it
    // raises) answers 500.
    virtual std::shared_ptr<Route> route(const HttpRequest& head) = 0;
};

} // namespace corvane::net
