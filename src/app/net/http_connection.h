#pragma once

#include "acknowledgement_watch.h"
#include "byte_reservation.h"
#include "connection_list.h"
#include "http_body_stream.h"
#include "http_request_handler.h"
#include "http_request_parser.h"
#include "http_server_limits.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace corvane::net {

// One client connection of HttpServer: reads the requests, resolves each
// one's route when its head has arrived, starts the route's answer, and
// writes the answers in request order. The socket keeps every byte of a
// request head until the head is read, so that a WebSocket upgrade can be
// handed over from its first byte. A streamed body is written while the
// client takes it: the stream is read only while the socket holds less than
// a few pieces unsent. A streamed request body is read from the client only
// while its stream has room. The next pipelined request is read only while
// less than maxUnsentAnswerBytes of the answers waits unsent (in the socket,
// or queued behind an earlier answer), and not while its client has taken
// none of them for a moment; reading resumes as the socket's bytes go out
// (or the client acknowledges more), and the requests not read meanwhile
// wait in the system's buffers. A request that finds every place for
// handlers taken waits for one, and no further request is read meanwhile.
class HttpConnection final : public QObject {
    Q_OBJECT
public:
    using Route = HttpRequestHandler::Route;

    struct Settings {
        // Outlives the connection.
        HttpRequestHandler* handler = nullptr;
        // Takes the socket of a WebSocket upgrade that its route takes.
        std::function<void(const HttpRequest&, QTcpSocket*, std::shared_ptr<Route>)> handOver;
        HttpServerLimits limits;
        // Handlers running on every connection of the server, and the
        // connections of the server that run none.
        std::shared_ptr<int> activeRequests;
        std::shared_ptr<int> connectionsWithoutHandlers;
        // Request body bytes held on every connection of the server.
        std::shared_ptr<qint64> bufferedBodyBytes;
        // The server's connections waiting for their next request, those
        // whose request is on its way in, those whose answers wait unsent,
        // and the newcomers, with no whole request head yet; never null.
        std::shared_ptr<ConnectionList> idleConnections;
        std::shared_ptr<ConnectionList> receivingConnections;
        std::shared_ptr<ConnectionList> sendingConnections;
        std::shared_ptr<ConnectionList> newcomers;
        // The server's requests that wait for a place for their handler;
        // never null.
        std::shared_ptr<PlaceQueue> waitingForPlaces;
        // The server's one timer for the connections held back by clients
        // that take nothing; never null.
        std::shared_ptr<AcknowledgementWatch> acknowledgementWatch;
        // Taken beyond the server's connection cap: its first request is
        // answered only where its route answers at once, and the connection
        // closes after that answer; any other first request waits, its head
        // read, for admit() (which the server calls once it has made room)
        // or turnAway().
        bool beyondCap = false;
        // Called when such a first request begins to wait for admit().
        std::function<void()> waitsForRoom;
    };

    HttpConnection(QTcpSocket* socket, Settings settings, QObject* parent);
    ~HttpConnection() override;
    Q_DISABLE_COPY_MOVE(HttpConnection)

    // Sends what is answered already, as far as the socket takes it without
    // waiting, then cuts the connection. The object deletes itself later.
    void abort();

    // Nothing is under way: no request has begun to arrive (none is waiting
    // unread either), and every answer is sent (and, where the system tells,
    // acknowledged by the client). Asks the system what the client
    // acknowledged (at most once every few milliseconds).
    bool waitsForRequest();
    // No whole request head has come on the connection since its accept:
    // it is silent, or has sent the start of its first head.
    bool awaitsFirstHead() const;
    // Bytes have come that the connection has not read yet (in the socket,
    // or in the system's buffers): the next piece of a request.
    bool hasUnreadBytes() const;
    // Closes the connection while it waits for a request, or for the rest
    // of its first head, to make room for another; its owner deletes it
    // then.
    void closeToMakeRoom();
    // How long its request has waited for a place for its handler; none
    // while none waits.
    std::optional<qint64> waitingForPlaceMs() const;
    // The request on its way in (in the server's list of receiving
    // connections): how long it has been coming, from its first byte (the
    // first request's from the accept, a streamed body's since the handler
    // last held the client back), and its bytes that came in that time.
    qint64 receivingForMs() const;
    qint64 receivedBytes() const { return m_requestBytes; }
    // Answers wait unsent (in the server's list of sending connections): in
    // the socket, or handed to the system and not yet acknowledged by the
    // client. How long since the client last took any of them (or since they
    // began to wait). The bytes it takes a second now: what it took over
    // the time its answers were under way (waiting unsent), each byte and
    // each moment weighed by its age in that time, the weight halving every
    // half second of it. So a client that took its first answers fast and
    // now takes them slowly is slow within a few seconds; a connection kept
    // alive is not slow for the time it was idle between requests (that
    // time is not under way, and ages nothing: a new answer's first moments,
    // before the client has acknowledged any of it, do not make it look
    // slow), and one that asks for one page after another goes on from its
    // rate so far; a
    // client that pauses in the middle of an answer is slow. Where the
    // system tells what the client acknowledged, that is what counts as
    // taken (bytes the system merely queued are not); else what the socket
    // handed to the system.
    bool sendsAnswers() const { return m_sendingEntry.isLinked(); }
    qint64 stalledForMs() const { return m_sendingClock.elapsed(); }
    qint64 takesBytesPerSecond() const;
    // The bytes it took a second on average over all the time its answers
    // were under way since the accept, unweighed: among clients that take
    // nothing now, one that took its answers fast before its pause.
    qint64 tookBytesPerSecond() const;
    // What the client took of its answers since the accept; none where the
    // system does not tell what it acknowledged.
    std::optional<qint64> takenBytes() const
    {
        return m_measuresAcknowledged ? std::optional<qint64>(m_acknowledgedBytes) : std::nullopt;
    }
    // Since the accept.
    qint64 connectedForMs() const { return m_acceptClock.elapsed(); }
    // Asks the system what the client has acknowledged (at most once every
    // few milliseconds), and moves the connection in the list of sending
    // connections, or out of it, to match.
    void measureProgressOut();

    // Taken beyond the cap and not admitted (yet).
    bool isBeyondCap() const { return m_beyondCap; }
    // Its first request's head is read, and that request waits for a place
    // under the cap.
    bool waitsForRoom() const { return m_waitsForRoom; }
    // The server made room: the connection is served like any other from
    // now on, the waiting request first.
    void admit();
    // The server has no room for the request that waits for it: it is
    // answered 503, with a Retry-After, and the connection closes once that
    // is out (or when the idle time passes without progress).
    void turnAway();

private:
    // One request and its answer, in the order of the requests.
    struct Exchange {
        quint64 id = 0;
        bool headRequest = false;
        bool keepAlive = true;
        bool http10 = false;
        std::optional<QByteArray> answer; // the encoded head, once the handler gave it
        QByteArray body; // sent after the head (not with a body stream)
        bool closeAfter = false;
        std::optional<HttpRequest> upgrade; // a WebSocket upgrade waiting for its turn
        std::shared_ptr<Route> upgradeRoute; // the route that takes it
        // A streamed body, sent after the answer's head.
        std::shared_ptr<HttpBodyStream> stream;
        HttpResponse::Framing framing = HttpResponse::Framing::length;
        qint64 remaining = 0; // bytes still due with length framing
        bool headWritten = false;
    };
    enum class Input {
        reading,
        keeping, // an upgrade request waits in the socket: leave the bytes alone
        discarding, // no further request will be read
    };

    // A place among the server's handlers (counted already), held while one
    // runs. Let go, at the latest when destroyed (also with a handler that
    // never started, its connection gone first), it passes to the first
    // waiting request (the first of its queue) that may take it, or is
    // free. None for a route answered at once.
    class HandlerPlace final {
    public:
        HandlerPlace() = default;
        HandlerPlace(std::shared_ptr<int> activeRequests, std::shared_ptr<PlaceQueue> waitingForPlaces);
        HandlerPlace(HandlerPlace&& other) noexcept = default;
        HandlerPlace& operator=(HandlerPlace&& other) = delete;
        ~HandlerPlace() { release(); }
        Q_DISABLE_COPY(HandlerPlace)
        void release();

    private:
        std::shared_ptr<int> m_activeRequests;
        std::shared_ptr<PlaceQueue> m_waitingForPlaces;
    };
    // A request read whose handler waits for a place.
    struct WaitingRequest {
        HttpRequest request;
        quint64 id = 0;
        std::shared_ptr<Route> route;
        ByteReservation body;
    };

    static QCoro::Task<> serve(QPointer<HttpConnection> connection, std::shared_ptr<Route> route, HttpRequest request,
        quint64 id, HandlerPlace place, ByteReservation body);
    // Places for handlers a request of the route may take (proxied ones
    // leave the reserve).
    int placesFor(const Route& route) const;
    // The waiting request takes a place for its handler (counted already),
    // and reading goes on.
    void takePlace();

    void readInput();
    // The route of the head just read, resolved once for its request; none
    // when the handler raised.
    std::shared_ptr<Route> routeFor(const HttpRequest& head);
    // Links the connection into the server's idle, receiving and sending
    // ones, or out.
    void noteState();
    // Out of those lists for good: the connection ends.
    void leaveLists();
    // Out of the server's sending connections, the time its answers were
    // under way counted.
    void leaveSending();
    // Counts the connection among those running no handler, or out.
    void countHandlers();
    // More places for handlers are free than connections run none: one
    // more handler of this connection leaves a place for each of them.
    bool hasPlaceToSpare() const;
    // The socket holds answers the system has no room for (or, where the
    // system tells what the client acknowledged, answers wait
    // unacknowledged), and the client has taken none of them for a while.
    bool clientTakesNothing();
    // Held back by such a client with no byte left in the socket, so that no
    // bytesWritten() comes: what it acknowledged is looked at again soon,
    // and less often while it takes nothing.
    void watchAcknowledgements();
    void onAcknowledgementWatch();
    bool isIdle() const;
    // Bytes of answers not yet handed to the system: in the socket, and
    // given but queued behind an earlier answer.
    qint64 unsentAnswerBytes() const;
    // The socket handed bytes of the answers to the system.
    void onBytesWritten(qint64 bytes);
    // What measureProgressOut() does, without noting the state.
    void takeAcknowledgements();
    // The time its answers were under way since the accept, all together.
    qint64 underWayMs() const;
    // Brings the weighed figures up to now, with takenBytes taken since
    // m_rateAtMs (spread over that time); called before the connection
    // joins or leaves the sending connections.
    void advanceRate(qint64 takenBytes);
    // A request is coming in, and the client is not held back by the
    // server.
    bool receivesRequest() const;
    // The head of a request is complete; false when reading stops here.
    bool onHeadComplete();
    // Hands what the parser holds of a streamed body on. False when the
    // stream is full and reading must wait for it.
    bool passStreamedBody();
    // Counts the growth of a buffered body; false when it went beyond the
    // server's bound (503 answered).
    bool reserveBufferedBody();
    Exchange& pushExchange(const HttpRequest& request);
    // Starts the request's handler where a place is free, or (behind answers
    // of this connection still under way) once one is; else answers 503.
    void startRequest(HttpRequest request, quint64 id, std::shared_ptr<Route> route);
    // Runs the handler in its place (none for a route that answers at once).
    void runHandler(
        HttpRequest request, quint64 id, std::shared_ptr<Route> route, HandlerPlace place, ByteReservation body);
    // The waiting request found no place in time: 503.
    void onPlaceWaitOver();
    // A handler's answer; the next request may be read now.
    void finishHandler(quint64 id, HttpResponse response);
    void answer(quint64 id, HttpResponse response);
    void fail(HttpRequestParser::Failure failure);
    // Answers with the status and closes once the answers before it are out;
    // a streamed body being read breaks off, and the status answers its
    // request.
    void refuseAndClose(int status, const HttpHeaderList& headers = {});
    void onHeadTimeout();
    void startBodyClock();
    void onBodyWindow();
    void endUpload(bool failed);
    void writeAnswers();
    // Writes what the front answer's stream holds, as far as the socket takes
    // it. True once the whole body is written.
    bool writeStream(Exchange& exchange);
    void dropExchanges();
    void handOverSocket(HttpRequest request, std::shared_ptr<Route> route);
    void closeAfterWriting();
    void consume(qsizetype bytes);
    void restartIdleTimer();
    void onIdleTimeout();
    void onDisconnected();

    QTcpSocket* m_socket;
    Settings m_settings;
    ConnectionList::Entry m_idleEntry;
    ConnectionList::Entry m_receivingEntry;
    ConnectionList::Entry m_sendingEntry;
    ConnectionList::Entry m_newcomerEntry;
    // While m_waitingRequest waits: in the queue of its kind, with its turn
    // among the server's waiting requests.
    ConnectionList::Entry m_ownPlaceEntry;
    ConnectionList::Entry m_proxiedPlaceEntry;
    quint64 m_placeTurn = 0;
    QElapsedTimer m_placeClock;
    QElapsedTimer m_sendingClock; // since the last progress out, while answers wait unsent
    QElapsedTimer m_acceptClock;
    // Answers under way (in the server's sending connections): since they
    // began to wait unsent, and the time before that, all together.
    QElapsedTimer m_underWayClock;
    qint64 m_underWayMs = 0;
    // What the client took, and the time its answers were under way, each
    // weighed by its age in time under way (idle time between requests ages
    // nothing: a connection kept alive goes on from its rate before), as of
    // m_rateAtMs of that time.
    double m_recentTakenBytes = 0;
    double m_recentUnderWayMs = 0;
    qint64 m_rateAtMs = 0;
    QElapsedTimer m_acknowledgedClock; // since the system was last asked
    // By the client, as the system last told (where it does not tell, what
    // the socket handed to it).
    qint64 m_acknowledgedBytes = 0;
    // The system tells what the client acknowledged (until it once does not).
    bool m_measuresAcknowledged = true;
    // Answers were handed to the system since it last had none of them
    // unacknowledged.
    bool m_awaitsAcknowledgement = false;
    HttpRequestParser m_parser;
    // The route of the request being read, from its head on.
    std::shared_ptr<Route> m_route;
    QTimer m_idleTimer;
    QElapsedTimer m_lastActivity;
    QTimer m_headTimer; // runs from the accept (later: a head's first byte) to the head's end
    QTimer m_bodyTimer; // one window of the body's minimum rate
    QTimer m_placeTimer; // the wait of m_waitingRequest
    AcknowledgementWatch::Entry m_acknowledgementWatch;
    qint64 m_acknowledgementWatchMs = 0; // its latest interval; 0 after progress
    QElapsedTimer m_requestClock; // from the first byte of the request on its way in
    qint64 m_requestBytes = 0; // of that request, since the clock started
    qint64 m_bodyWindowBytes = 0;
    std::deque<Exchange> m_exchanges;
    QHostAddress m_peerAddress;
    quint16 m_peerPort = 0;
    quint64 m_nextId = 0;
    int m_runningHandlers = 0; // of this connection's requests
    qsizetype m_heldHeadBytes = 0; // parsed bytes of the current head, still in the socket
    // The streamed body being read, whose handler runs already. Only the
    // handler owns it: once the handler lets it go, the rest is dropped.
    std::weak_ptr<HttpBodyStream> m_upload;
    bool m_uploading = false;
    quint64 m_uploadId = 0; // the exchange of the streamed body being read
    bool m_uploadWaits = false; // its stream is full: the client is held back
    ByteReservation m_bodyReservation;
    // Read, and waiting for a place for its handler; no further request is
    // read meanwhile.
    std::optional<WaitingRequest> m_waitingRequest;
    Input m_input = Input::reading;
    // The next request waits unread until enough of the answers is out.
    bool m_heldByAnswers = false;
    bool m_leftLists = false;
    bool m_countedWithoutHandlers = false;
    bool m_ended = false; // no further answer is written
    bool m_writing = false; // inside writeAnswers()
    bool m_beyondCap = false;
    bool m_waitsForRoom = false;
};

} // namespace corvane::net
