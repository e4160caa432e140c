#pragma once

#include "acknowledgement_watch.h"
#include "connection_list.h"
#include "http_request.h"
#include "http_request_handler.h"
#include "http_response.h"
#include "http_server_limits.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVarLengthArray>

#include <memory>
#include <optional>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class QTimer;

namespace corvane::net {

// A small HTTP/1.1 server on the event loop. It serves with one handler
// object (HttpRequestHandler): each request's route is resolved once, from
// its head, and answers it; its answer may come later, while other requests
// (on this or other connections) go on. Pipelined requests on one connection
// are answered in the order they came; keep-alive follows HTTP/1.1
// ("Connection: close" is honoured, HTTP/1.0 closes unless it asks for
// keep-alive). Over-long heads get 431, over-long bodies 413, malformed
// requests 400 (a Content-Length beyond what 63 bits hold among them), a
// transfer coding other than chunked 501, and the connection closes after
// that answer; a route that throws gets 500 (and a log entry). Chunked
// request bodies are decoded; every answer carries Content-Length.
//
// A request head that has not arrived whole within its deadline gets 408
// and the connection closes (a client sending one byte at a time, or nothing
// at all, is dropped); a body must keep up a minimum rate (after its first
// window, at least minBodyBytesPerWindow in every window), else 408 and the
// connection closes; a streamed body's handler runs already then, and its
// answer is dropped for the 408. The body bytes received and held in memory,
// of all connections together, stay below maxBufferedBodyBytes: a body that
// would go beyond gets 503 (what a head declares counts only once it has
// arrived). The bodies of routes that stream them reach the route at once
// as a body stream that the client fills as the route reads it.
//
// At the connection cap a newcomer takes the place of another, which is cut, in
// this order: the connection kept alive after its answers (all of them out)
// that has waited longest for its next request; the newcomer accepted first
// that has no whole request head yet (silent since its accept, or with the
// start of a head and then nothing: no better than a silent one) once it is
// crowdedGraceMs into its grace, receiveGraceMs (never in the pass of accepting
// that took it; where one only has yet to get that far, or has bytes not read
// yet within its grace, the newcomers wait for it), so that a burst of
// newcomers that send little or nothing cuts no connection at work; of the
// connections whose answers have made no progress out for at least the grace
// (progress: bytes the client acknowledged, where the system tells; else bytes
// handed to the system), the one whose client took the fewest bytes a second
// over the time its answers were under way since its accept, not the time it
// was idle between them (one that takes them slowly but steadily, or fast
// with a pause, keeps its place; where one whose client took fewer has made none for
// crowdedGraceMs and has yet to reach the grace, the newcomers wait for it
// rather than cut a better one); the handed-over socket (a WebSocket, which counts
// like a connection) quiet longest, no bytes either way for at least the
// grace, of those whose peer takes nothing of what it is sent (bytes wait
// unsent, or unacknowledged); the connection whose request makes the least progress (the lowest
// rate on average, once its grace has passed), whatever its rate; the
// connection whose request has waited longest for a place for its handler
// (below), once it has waited the grace (where it has yet to, the newcomers
// wait for it); of the connections with answers on their way out, accepted
// the grace ago or more, the one whose client takes the fewest bytes a second
// now (over the time its answers were under way, each byte and moment
// weighed by its age, the weight halving every half second; so a connection
// kept alive and idle long, now taking a large answer fast, is fast, and a
// client that took its first answers fast and now takes them slowly is
// slow), whatever its rate (one that takes a little within every
// grace never stalls, and a crowd of them would hold every place for good;
// the grace runs from the accept, not from the start of the answers going out
// now, since a client that asks for one page after another, each taken whole
// within the grace, starts them anew all the time, and a crowd of those always
// had one yet to get that far), once the newcomers have waited the grace for
// another to make room, and only while answers go out on at least half of the
// places (the others' clients may take none, their answers yet to come);
// where one accepted less than the grace ago has answers on their way out,
// the newcomers wait for it rather than cut another on the guess of its first
// rate. Where none of
// those is past its grace, the request with the least progress that is
// crowdedGraceMs into it goes all the same; where one only has yet to get that
// far, the newcomers wait in the system's queue (and are taken in their order)
// until it has. Otherwise the handed-over socket quiet longest goes, however
// short its quiet: a live WebSocket that is merely quiet (a user who stopped
// typing) goes only then. A socket cut so is reset, not closed with a close frame (its
// frames are its owner's). So no rate and no crowd of newcomers holds every
// place, and accepting at the cap keeps pace with a flood. Where every
// connection is at work otherwise (its request read, or its answer on the way
// out and taken while that is so on fewer than half of the places), none is
// cut: the answers in the making end soon, as a rule (a burst of clients
// asking for pages), and the newcomers wait for a place, as below, woken as a
// connection closes and looked at again every crowdedGraceMs; one whose
// request has waited beyond the cap for placeWaitMs is answered 503 with
// Retry-After (with a cap below one the
// server does not listen at all). While the newcomers wait for room longer
// than crowdedGraceMs, up to beyondCapConnections of them are taken beyond
// the cap, not counted, to see their first requests: one whose route
// answers at once is answered there (the connection closes after it), so
// that a crowd which reopens whatever is cut, and queues ahead of it every
// time, holds no such request back; any other waits there, its head read,
// and takes the next room made, before those in the system's queue (while
// such requests wait, a connection under the cap whose client has taken
// less than 32 KiB of its answers since its accept, half the window any
// system offers unasked, and none for three crowdedGraceMs, makes room for
// the one that has waited longest,
// before the stalled answers above, and the newcomers wait for one to get
// that far as for connections at work: those requests move on in their
// order however fast a crowd that leaves its answers unread reopens); one there
// with no whole head goes, crowdedGraceMs from its accept (never in the
// pass that took it, nor with bytes unread), for a newcomer still queued;
// where none of them may, the one whose request has waited there longest,
// crowdedGraceMs from its accept at least (never in the pass that took it),
// is answered 503 with Retry-After (where the newcomers wait for
// connections at work, with answers in the making or going out, or one
// stalled for less than ten crowdedGraceMs, only once no room has been made
// under the cap for the grace: while places come free, the queue moves, and
// a burst of ordinary clients is served whole), its connection closing after it, and
// its place goes to a newcomer still queued: so those places give way as
// the places under the cap do, and a crowd that queues whole requests ahead
// of a newcomer, however many, holds its first request back for about a
// crowded grace per beyondCapConnections of them, not for a grace each
// (those taken under the cap stall for their grace before they go). While
// those places are full, the newcomers are looked at again as soon as one
// of them may give way (at once, as a newcomer comes, where one may
// already). The rules above never cut one of them. Beyond the cap of requests being handled at
// once, a request waits for a place (those that come free go to the waiting
// requests that may take them in the order they came, proxied requests and
// the others in queues of their own, so that a place of the reserve goes to
// the first of the others however many proxied ones wait; a connection reads
// no further request meanwhile), and gets 503 without reaching its route once it has waited
// placeWaitMs; a place whose handler never started (its connection went
// first) is free again. Proxied requests (their route says so) leave a
// reserve of those places to the others, since they may wait long on another
// server. One connection's pipelined requests are handled
// a few at a time (one at a time while no more places for handlers are free
// than connections run none, so that each of those finds one): the next is
// read once one of them is answered, and only while less than
// maxUnsentAnswerBytes of the connection's answers waits unsent (in the socket,
// or given and queued behind an earlier one), and not while answers wait that
// the client has taken none of for a moment (50 ms): in the socket, the system
// having no room for them, or, where the system tells what the client
// acknowledged, queued by the system and not acknowledged. So a client that
// pipelines and reads none of its answers holds about that much memory and
// soon no place for handlers; its further requests wait in the system's
// buffers, and reading resumes as the socket's bytes go out, or (with none
// left in the socket) once the client is seen to acknowledge more: looked at
// after 10 ms, then twice as long each time it took nothing, up to 250 ms
// (up to a quarter of that late: one timer of the server looks at the
// connections due together, since a timer each, for thousands of them, kept
// a core busy). A connection whose answers make no progress
// out for idleTimeoutMs is closed.
//
// When accepting fails (no descriptor left), the failure is logged once per
// burst and accepting resumes after a back-off (acceptRetryMinMs, doubling
// up to acceptRetryMaxMs) or as soon as a connection closes.
//
// close() cuts every open connection at once; a route still answering
// finishes, and its answer goes nowhere. Answers already given are sent on
// a best-effort basis before the cut.
class HttpServer final : public QObject {
    Q_OBJECT
public:
    using Limits = HttpServerLimits;

    // The handler outlives the server.
    explicit HttpServer(HttpRequestHandler& handler, QObject* parent = nullptr);
    ~HttpServer() override;
    Q_DISABLE_COPY_MOVE(HttpServer)

    // Limits apply to connections accepted afterwards.
    void setLimits(const Limits& limits);
    Limits limits() const { return m_limits; }

    // Port 0: a port the system assigns. False (see errorString()) when the
    // address cannot be bound, or the connection cap is below one.
    bool listen(const QHostAddress& address, quint16 port = 0);
    QString errorString() const;
    quint16 serverPort() const;
    bool isListening() const;
    // Stops listening and aborts every open connection, handed-over upgrade
    // sockets too.
    void close();

    // Writes one answer on a socket outside the request cycle (a refused
    // upgrade) and closes the connection once it is sent.
    static void respondAndClose(QTcpSocket* socket, const HttpResponse& response);

private:
    // What the cap leaves for a newcomer.
    struct Room {
        bool made = false;
        // Not made: the newcomer may wait this long for it (none: every
        // connection is at work, and none can be cut).
        std::optional<qint64> waitMs;
        // The wait is for connections at work on answers their clients take
        // (not for a client that holds its place back).
        bool forWork = false;
    };

    void acceptConnections();
    // A connection taken from the system's queue, counted under the cap or
    // taken beyond it.
    void serve(QTcpSocket* socket, bool beyondCap);
    // Counts the connection under the cap until it is destroyed (a cut
    // counts it out at once).
    void countServed(HttpConnection* connection);
    // At the cap, while the newcomers wait for room: takes them beyond it
    // (as many as it allows), dropping one there with no whole head, else
    // answering 503 to the one whose request has waited there longest, at
    // least crowdedGraceMs from its accept, for each more that waits (the
    // 503 only once that newcomer is taken), requests only where
    // requestsGiveWay. False where accepting failed: it backs off, as in a
    // pass of accepting.
    bool takeBeyondCap(bool requestsGiveWay);
    // Admits the connection taken beyond the cap first whose request waits
    // for room; false where none waits.
    bool admitBeyondCap();
    bool someWaitBeyondCap() const;
    // How soon one of the connections beyond the cap may give way to a
    // newcomer (0: now); none where none may.
    std::optional<qint64> beyondCapGivesWayInMs(bool forWork) const;
    // At the cap, where every connection is at work and none can be cut:
    // the newcomers wait for a place (see above).
    void waitWhileAllAtWork();
    // Where the newcomers wait for connections at work, requests that wait
    // beyond the cap give way to newcomers still queued only once no room
    // has been made under the cap for the grace (while places come free,
    // the queue moves): how soon they may (0: now).
    qint64 requestsGiveWayInMs() const;
    // Connections taken beyond the cap, in the order they came; not counted
    // until admitted.
    using BeyondCap = QList<QPointer<HttpConnection>>;
    // The one taken first whose request waits for room (end: none).
    BeyondCap::const_iterator firstWaitingBeyondCap() const;
    // At the cap: cuts a connection for a newcomer (see above).
    Room makeRoom();
    // Closes the connection that has waited longest for its next request.
    bool closeIdleConnection();
    // Closes the newcomer accepted first that has no whole request head yet,
    // once it is minAgeMs from its accept, and never in the pass of
    // accepting that took it, nor with bytes unread within its grace; the
    // wait for the first that would be is noted in waitMs.
    bool closeNewcomer(qint64 minAgeMs, qint64 graceMs, std::optional<qint64>* waitMs);
    // Closes a connection that waits for a request or the rest of its first
    // head; its place is free at once.
    void closeToMakeRoom(HttpConnection* connection);
    // Cuts the request with the least progress among those receiving for at
    // least minReceivingMs; the wait for the first that would be is noted.
    bool cutSlowestRequest(qint64 minReceivingMs, std::optional<qint64>* waitMs);
    // Cuts the connection whose client took the fewest bytes a second among
    // those whose answers made no progress out for at least minStalledMs;
    // where one that took fewer, stalled for minWaitedForMs, has yet to get
    // that far, the wait for it is noted instead.
    // A few connections from the front of the list of those sending answers,
    // each asked what its client took.
    static constexpr int sendingLooks = 64;
    using SendingFront = QVarLengthArray<HttpConnection*, sendingLooks>;
    SendingFront measuredSendingFront() const;
    // (in workWaitMs while it has stalled for less than ten minWaitedForMs).
    bool cutStalledAnswer(
        qint64 minStalledMs, qint64 minWaitedForMs, std::optional<qint64>* waitMs, std::optional<qint64>* workWaitMs);
    // Where requests wait beyond the cap: cuts the connection stalled
    // longest among those whose clients took next to nothing of their
    // answers (less than 32 KiB since the accept, as the system tells) and
    // none for at least minStalledMs; the wait for the first that would be
    // is noted.
    bool cutUnreadAnswer(qint64 minStalledMs, std::optional<qint64>* waitMs);
    // Closes the connection whose request has waited longest for a place for
    // its handler, when it has waited at least minWaitedMs; the wait for it
    // to get that far is noted otherwise.
    bool closeWaitingForPlace(qint64 minWaitedMs, std::optional<qint64>* waitMs);
    // Cuts the connection whose client took the fewest bytes a second among
    // those with answers on their way out and connected for at least
    // graceMs, once the newcomers have wanted room for wantedMs of graceMs;
    // where one of those, or the newcomers, have yet to get that far, the
    // wait for it is noted instead.
    bool cutSlowestAnswer(qint64 graceMs, qint64 wantedMs, std::optional<qint64>* waitMs);
    // Resets the handed-over socket quiet longest of those quiet for at
    // least minQuietMs (with peerTakesNothing: of those whose peer takes
    // nothing of what it is sent, holdsUntaken()).
    bool cutQuietestSocket(qint64 minQuietMs, bool peerTakesNothing);
    static bool holdsUntaken(QTcpSocket& socket);
    // Aborts a served connection; its place is free at once.
    void cut(HttpConnection* connection);
    void onAcceptFailed(const QString& error);
    void resumeAccepting();
    // A connection served here, or a socket handed over, went away.
    void onConnectionClosed();
    void handOver(const HttpRequest& request, QTcpSocket* socket, std::shared_ptr<HttpRequestHandler::Route> route);
    // Connections open now, handed-over sockets included. The sockets gone
    // are dropped from their list only here (and when it has doubled): no
    // search for every connection, which a burst of connections would pay
    // with the square of its size.
    int openConnections();
    void pruneHandedOver();

    QTcpServer* m_listener;
    HttpRequestHandler& m_handler;
    Limits m_limits;
    QSocketNotifier* m_acceptNotifier = nullptr; // while listening
    QTimer* m_acceptRetry; // also the end of a wait for room at the cap
    int m_acceptRetryMs = 0; // 0: accepting works
    bool m_waitingForRoom = false;
    QString m_errorString;
    QElapsedTimer m_clock; // since the server was made
    qint64 m_acceptPassStartMs = 0; // of the latest call of acceptConnections()
    // Since when a newcomer waits for room at the cap (m_clock's time).
    std::optional<qint64> m_roomWantedSinceMs;
    // When a connection was last taken under the cap, or admitted there
    // (m_clock's time).
    qint64 m_roomMadeAtMs = 0;
    int m_servedConnections = 0; // counted as they come and go
    // A handed-over socket (its new owner may drop its own signal
    // connections, so it is watched by a guarded pointer) and when bytes
    // last went either way on it (m_clock's time).
    struct HandedOver {
        QPointer<QTcpSocket> socket;
        std::shared_ptr<qint64> activeAtMs;
    };
    QList<HandedOver> m_handedOver;
    BeyondCap m_beyondCap;
    qsizetype m_handedOverAfterPrune = 0;
    // Routes answering on all connections; shared with them, since a route
    // may end after its connection and this server. And the connections
    // that run none, which they count themselves.
    std::shared_ptr<int> m_activeRequests = std::make_shared<int>(0);
    std::shared_ptr<int> m_connectionsWithoutHandlers = std::make_shared<int>(0);
    // Bytes of request bodies held, on all connections; shared like the
    // handlers' count.
    std::shared_ptr<qint64> m_bufferedBodyBytes = std::make_shared<qint64>(0);
    // The connections waiting for their next request, those whose request
    // is on its way in, those whose answers wait unsent, and the newcomers
    // with no whole request head yet; shared with them, since they leave the
    // lists as they go, after this server too.
    std::shared_ptr<ConnectionList> m_idleConnections = std::make_shared<ConnectionList>();
    std::shared_ptr<ConnectionList> m_receivingConnections = std::make_shared<ConnectionList>();
    std::shared_ptr<ConnectionList> m_sendingConnections = std::make_shared<ConnectionList>();
    std::shared_ptr<ConnectionList> m_newcomers = std::make_shared<ConnectionList>();
    // Connections whose next request waits for a place for its handler.
    std::shared_ptr<PlaceQueue> m_waitingForPlaces = std::make_shared<PlaceQueue>();
    // The connections held back by clients that take nothing, looked at
    // again in their time by one timer.
    std::shared_ptr<AcknowledgementWatch> m_acknowledgementWatch = std::make_shared<AcknowledgementWatch>();
};

} // namespace corvane::net
