#include "http_server.h"

#include "acknowledged_bytes.h"
#include "http_connection.h"
#include "waiting_connection.h"

#include "core/qb_logger.h"

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QVarLengthArray>

#include <sys/socket.h>
#include <unistd.h>

namespace corvane::net {

HttpServer::HttpServer(HttpRequestHandler& handler, QObject* parent)
    : QObject(parent)
    , m_listener(new QTcpServer(this))
    , m_handler(handler)
    , m_acceptRetry(new QTimer(this))
{
    m_clock.start();
    m_acceptRetry->setSingleShot(true);
    connect(m_acceptRetry, &QTimer::timeout, this, &HttpServer::resumeAccepting);
}

HttpServer::~HttpServer()
{
    close();
}

void HttpServer::setLimits(const Limits& limits)
{
    m_limits = limits;
}

bool HttpServer::listen(const QHostAddress& address, quint16 port)
{
    if (m_limits.maxConnections < 1) {
        m_errorString = QStringLiteral("No connection can be served (connection cap %1): the open-file limit leaves "
                                       "no descriptor for connections")
                            .arg(m_limits.maxConnections);
        return false;
    }
    m_listener->setListenBacklogSize(m_limits.listenBacklog);
    if (m_listener->listen(address, port)) {
        m_errorString.clear();
        // The listener only listens; connections are taken here.
        m_listener->pauseAccepting();
        delete m_acceptNotifier;
        m_acceptNotifier = new QSocketNotifier(m_listener->socketDescriptor(), QSocketNotifier::Read, this);
        connect(m_acceptNotifier, &QSocketNotifier::activated, this, &HttpServer::acceptConnections);
        return true;
    }
    m_errorString = m_listener->errorString();
    return false;
}

QString HttpServer::errorString() const
{
    return m_errorString;
}

quint16 HttpServer::serverPort() const
{
    return m_listener->serverPort();
}

bool HttpServer::isListening() const
{
    return m_listener->isListening();
}

void HttpServer::close()
{
    m_acceptRetry->stop();
    m_acceptRetryMs = 0;
    m_waitingForRoom = false;
    m_roomWantedSinceMs.reset();
    delete std::exchange(m_acceptNotifier, nullptr);
    m_listener->close();
    const QList<HttpConnection*> connections = findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly);
    for (HttpConnection* connection : connections)
        connection->abort();
    const QList<HandedOver> handedOver = std::exchange(m_handedOver, {});
    m_handedOverAfterPrune = 0;
    for (const HandedOver& known : handedOver) {
        if (known.socket)
            known.socket->abort();
    }
}

void HttpServer::respondAndClose(QTcpSocket* socket, const HttpResponse& response)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(response.encode(false, HttpResponse::ConnectionHeader::close));
    socket->disconnectFromHost();
}

void HttpServer::acceptConnections()
{
    m_acceptPassStartMs = m_clock.elapsed();
    while (m_acceptNotifier) {
        // At the cap, room is made only for a newcomer that is there.
        Room room { true, {}, false };
        if (openConnections() >= m_limits.maxConnections) {
            if (!someWaitBeyondCap() && !WaitingConnection::isWaiting(m_listener->socketDescriptor())) {
                m_roomWantedSinceMs.reset();
                return;
            }
            room = makeRoom();
            if (room.waitMs) {
                // The newcomers wait, in their order. For longer than a
                // newcomer's crowded grace (the room may be made by then), a
                // few wait beyond the cap, where their first requests are
                // seen, the rest in the system's queue; while there is room
                // beyond the cap, a newcomer that comes meanwhile is taken
                // there at once.
                m_waitingForRoom = true;
                const bool beyond = *room.waitMs > std::max(m_limits.crowdedGraceMs, 0);
                if (beyond && !takeBeyondCap(!room.forWork || requestsGiveWayInMs() == 0))
                    return; // accepting backs off
                // Where the places beyond the cap are full, the next newcomer
                // is taken as soon as one of them may give way to it: at once
                // where one may already (only a newcomer wakes the pass), else
                // when the first gets that far.
                const std::optional<qint64> givesWayMs = beyond ? beyondCapGivesWayInMs(room.forWork) : std::nullopt;
                m_acceptNotifier->setEnabled(
                    beyond && (m_beyondCap.size() < m_limits.beyondCapConnections || givesWayMs == 0));
                m_acceptRetry->start(
                    int(givesWayMs.value_or(0) > 0 ? std::min(*room.waitMs, *givesWayMs) : *room.waitMs));
                return;
            }
            m_roomWantedSinceMs.reset();
            if (!room.made) {
                waitWhileAllAtWork();
                return;
            }
        }
        m_roomMadeAtMs = m_clock.elapsed();
        // The room goes to the first that waits for it beyond the cap.
        if (admitBeyondCap())
            continue;
        const WaitingConnection waiting = WaitingConnection::take(m_listener->socketDescriptor());
        if (waiting.outcome == WaitingConnection::Outcome::noneWaiting)
            return;
        if (waiting.outcome == WaitingConnection::Outcome::failed) {
            onAcceptFailed(waiting.error);
            return;
        }
        // A connection came through: a burst of failed accepts is over.
        m_acceptRetryMs = 0;
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(waiting.descriptor)) {
            ::close(int(waiting.descriptor));
            delete socket;
            continue;
        }
        serve(socket, false);
    }
}

// Every connection is at work (its handler on an answer in the making, say)
// and none can be cut: the answers end soon, as a rule, and the newcomers
// wait for a place rather than be closed unanswered. A few wait beyond the
// cap, where their first requests are seen (one whose route answers at once
// is answered there), the rest in the system's queue; a connection that
// closes wakes them, and the rest (a connection that goes idle, answers
// that begin to go out) is looked at again every crowded grace. A request
// that has waited beyond the cap for placeWaitMs gets 503 with Retry-After.
// While places come free the queue moves, and those beyond the cap keep
// theirs; where none has come free for the grace, they give way to the
// newcomers still queued as they do while the newcomers wait for a client
// that holds its place back (so that handlers that hang hold no newcomer's
// first request back for good).
void HttpServer::waitWhileAllAtWork()
{
    const qint64 graceMs = std::max(m_limits.receiveGraceMs, 0);
    const qint64 pollMs = std::clamp<qint64>(m_limits.crowdedGraceMs, 1, std::max<qint64>(graceMs, 1));
    m_waitingForRoom = true;
    const qint64 placeWaitMs = std::max(m_limits.placeWaitMs, 0);
    for (const QPointer<HttpConnection>& connection : std::exchange(m_beyondCap, {})) {
        if (connection && connection->waitsForRoom() && connection->connectedForMs() >= placeWaitMs)
            connection->turnAway();
        else if (connection)
            m_beyondCap.append(connection);
    }
    const bool giveWay = requestsGiveWayInMs() == 0;
    if (!takeBeyondCap(giveWay))
        return; // accepting backs off
    const std::optional<qint64> givesWayMs = beyondCapGivesWayInMs(true);
    m_acceptNotifier->setEnabled(m_beyondCap.size() < m_limits.beyondCapConnections || givesWayMs == 0);
    m_acceptRetry->start(int(givesWayMs.value_or(0) > 0 ? std::min(pollMs, *givesWayMs) : pollMs));
}

qint64 HttpServer::requestsGiveWayInMs() const
{
    const qint64 graceMs = std::max(m_limits.receiveGraceMs, 0);
    return std::max<qint64>(graceMs - (m_clock.elapsed() - m_roomMadeAtMs), 0);
}

void HttpServer::serve(QTcpSocket* socket, bool beyondCap)
{
    HttpConnection::Settings settings { &m_handler,
        [this](const HttpRequest& request, QTcpSocket* upgraded, std::shared_ptr<HttpRequestHandler::Route> route) {
            handOver(request, upgraded, std::move(route));
        },
        m_limits, m_activeRequests, m_connectionsWithoutHandlers, m_bufferedBodyBytes, m_idleConnections,
        m_receivingConnections, m_sendingConnections, m_newcomers, m_waitingForPlaces, m_acknowledgementWatch,
        beyondCap, {} };
    if (beyondCap) {
        // Its request waits for room: the next pass of accepting may make it.
        settings.waitsForRoom = [this] {
            if (m_acceptRetryMs == 0)
                QMetaObject::invokeMethod(this, &HttpServer::resumeAccepting, Qt::QueuedConnection);
        };
    }
    auto* connection = new HttpConnection(socket, std::move(settings), this);
    if (beyondCap) {
        m_beyondCap.append(connection);
        connect(connection, &QObject::destroyed, this, &HttpServer::onConnectionClosed);
        return;
    }
    countServed(connection);
}

void HttpServer::countServed(HttpConnection* connection)
{
    ++m_servedConnections;
    connect(connection, &QObject::destroyed, this, [this] {
        --m_servedConnections;
        onConnectionClosed();
    });
}

bool HttpServer::takeBeyondCap(bool requestsGiveWay)
{
    m_beyondCap.removeIf([](const QPointer<HttpConnection>& connection) { return connection.isNull(); });
    const qint64 graceMs = std::max(m_limits.receiveGraceMs, 0);
    const qint64 crowdedMs = std::clamp<qint64>(m_limits.crowdedGraceMs, 0, graceMs);
    const qint64 passMs = m_clock.elapsed() - m_acceptPassStartMs;
    while (WaitingConnection::isWaiting(m_listener->socketDescriptor())) {
        QPointer<HttpConnection> turned;
        if (m_beyondCap.size() >= m_limits.beyondCapConnections) {
            // Full: one there with no whole head makes room, as a newcomer
            // under the cap does (never one taken in this pass, nor one
            // whose bytes wait unread); else the one whose request has
            // waited there longest is answered 503 (never one taken in this
            // pass either), so that the newcomers' first requests are seen
            // however many such requests a crowd queues ahead of them.
            const auto silent = std::find_if(m_beyondCap.cbegin(), m_beyondCap.cend(), [&](const auto& connection) {
                const qint64 ageMs = connection->receivingForMs();
                return connection->awaitsFirstHead() && ageMs >= crowdedMs && ageMs > passMs
                    && !connection->hasUnreadBytes();
            });
            if (silent != m_beyondCap.cend()) {
                HttpConnection* const dropped = *silent;
                m_beyondCap.erase(silent);
                closeToMakeRoom(dropped);
            } else {
                const auto longest = requestsGiveWay ? firstWaitingBeyondCap() : m_beyondCap.cend();
                if (longest == m_beyondCap.cend() || (*longest)->connectedForMs() < crowdedMs
                    || (*longest)->connectedForMs() <= passMs)
                    return true;
                // Only once the newcomer is taken: where none can be (no
                // descriptor left), the request keeps its place.
                turned = *longest;
            }
        }
        const WaitingConnection waiting = WaitingConnection::take(m_listener->socketDescriptor());
        if (waiting.outcome == WaitingConnection::Outcome::failed) {
            onAcceptFailed(waiting.error);
            return false;
        }
        if (waiting.outcome != WaitingConnection::Outcome::accepted)
            return true;
        m_acceptRetryMs = 0;
        if (turned) {
            m_beyondCap.removeOne(turned);
            turned->turnAway();
        }
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(waiting.descriptor)) {
            ::close(int(waiting.descriptor));
            delete socket;
            continue;
        }
        serve(socket, true);
    }
    return true;
}

HttpServer::BeyondCap::const_iterator HttpServer::firstWaitingBeyondCap() const
{
    return std::find_if(m_beyondCap.cbegin(), m_beyondCap.cend(),
        [](const QPointer<HttpConnection>& connection) { return connection && connection->waitsForRoom(); });
}

std::optional<qint64> HttpServer::beyondCapGivesWayInMs(bool forWork) const
{
    const qint64 graceMs = std::max(m_limits.receiveGraceMs, 0);
    // At least a millisecond: one taken in a pass gives way in a later one.
    const qint64 crowdedMs = std::clamp<qint64>(m_limits.crowdedGraceMs, 1, std::max<qint64>(graceMs, 1));
    std::optional<qint64> inMs;
    for (const QPointer<HttpConnection>& connection : m_beyondCap) {
        qint64 dueMs = 0;
        if (connection && connection->waitsForRoom()) {
            dueMs = std::max<qint64>(crowdedMs - connection->connectedForMs(), forWork ? requestsGiveWayInMs() : 0);
        } else if (connection && connection->awaitsFirstHead()) {
            // Bytes unread are read on a turn of the event loop: looked at
            // again a grace later, not at once.
            dueMs = connection->hasUnreadBytes() ? crowdedMs
                                                 : std::max<qint64>(crowdedMs - connection->receivingForMs(), 0);
        } else {
            continue;
        }
        inMs = std::min(inMs.value_or(dueMs), dueMs);
    }
    return inMs;
}

bool HttpServer::someWaitBeyondCap() const
{
    return firstWaitingBeyondCap() != m_beyondCap.cend();
}

bool HttpServer::admitBeyondCap()
{
    const auto first = firstWaitingBeyondCap();
    if (first == m_beyondCap.cend())
        return false;
    const QPointer<HttpConnection> connection = *first;
    m_beyondCap.erase(first);
    disconnect(connection, &QObject::destroyed, this, nullptr);
    countServed(connection);
    connection->admit();
    return true;
}

HttpServer::Room HttpServer::makeRoom()
{
    const qint64 graceMs = std::max(m_limits.receiveGraceMs, 0);
    const qint64 crowdedMs = std::clamp<qint64>(m_limits.crowdedGraceMs, 0, graceMs);
    if (!m_roomWantedSinceMs)
        m_roomWantedSinceMs = m_clock.elapsed();
    const qint64 wantedMs = m_clock.elapsed() - *m_roomWantedSinceMs;
    // Connections waiting for their next request go first, then newcomers
    // without a whole request head as soon as they are crowdedMs into their
    // grace: a burst of them, silent or sending the start of a request, cuts
    // none of the connections at work, however quiet or slow.
    std::optional<qint64> waitMs;
    if (closeIdleConnection() || closeNewcomer(crowdedMs, graceMs, &waitMs))
        return { true, {}, false };
    if (waitMs)
        return { false, waitMs, false };
    // Where requests wait beyond the cap, whole, an answer whose client has
    // taken next to nothing of it, and nothing for a few crowded graces,
    // gives its place to the one that has waited there longest; meanwhile
    // those requests keep their places, as while connections at work end
    // (see cutUnreadAnswer()). Where one has yet to get that far, the
    // newcomers wait for it rather than cut a client that takes its answers
    // (a download that pauses, say) in its stead.
    std::optional<qint64> unreadWaitMs;
    if (someWaitBeyondCap() && cutUnreadAnswer(std::min(graceMs, 3 * crowdedMs), &unreadWaitMs))
        return { true, {}, false };
    if (unreadWaitMs)
        return { false, unreadWaitMs, true };
    // Answers that their clients take go last of those past their grace,
    // however steadily they are taken (a client that takes a little within
    // every grace never stalls), once the newcomers have waited the grace
    // for another to make room. A WebSocket quiet for the grace goes here
    // only where its peer takes nothing of what it is sent; one whose peer is
    // there (a user who stopped typing) goes last of all.
    std::optional<qint64> workWaitMs;
    if (cutStalledAnswer(graceMs, crowdedMs, &waitMs, &workWaitMs) || cutQuietestSocket(graceMs, true)
        || cutSlowestRequest(graceMs, nullptr) || closeWaitingForPlace(graceMs, &waitMs)
        || cutSlowestAnswer(graceMs, wantedMs, &workWaitMs))
        return { true, {}, false };
    // None is past its grace: the newcomers do not wait it out.
    if (cutSlowestRequest(crowdedMs, &waitMs))
        return { true, {}, false };
    if (waitMs)
        return { false, std::min(*waitMs, workWaitMs.value_or(*waitMs)), false };
    if (workWaitMs)
        return { false, workWaitMs, true };
    if (cutQuietestSocket(0, false))
        return { true, {}, false };
    return {};
}

// A connection whose request has arrived but is not read yet is at work
// already; a few are looked at, from the one idle longest.
bool HttpServer::closeIdleConnection()
{
    constexpr int looks = 16;
    HttpConnection* const idle = m_idleConnections->oldest(
        [](HttpConnection* connection) { return !connection->isBeyondCap() && connection->waitsForRequest(); }, looks);
    if (!idle)
        return false;
    closeToMakeRoom(idle);
    return true;
}

// A newcomer with bytes not read yet may have its head whole: it is read on
// the next turn of the event loop, and the newcomers wait for that turn,
// though not beyond its grace (a client that drips its head fast would hold
// them off for as long as it drips). A few are looked at, from the one
// accepted first.
bool HttpServer::closeNewcomer(qint64 minAgeMs, qint64 graceMs, std::optional<qint64>* waitMs)
{
    constexpr int looks = 16;
    const qint64 passMs = m_clock.elapsed() - m_acceptPassStartMs;
    HttpConnection* const newcomer = m_newcomers->oldest(
        [&](HttpConnection* connection) {
            if (connection->isBeyondCap())
                return false;
            // From the accept while no head has come whole.
            const qint64 ageMs = connection->receivingForMs();
            if (ageMs < graceMs && connection->hasUnreadBytes()) {
                *waitMs = 0;
                return false;
            }
            // Taken in this same pass, its client (in this process, say) has
            // had no turn of the event loop to send its request.
            if (ageMs < minAgeMs || ageMs <= passMs) {
                *waitMs = std::min(waitMs->value_or(minAgeMs), std::max<qint64>(minAgeMs - ageMs, 0));
                return false;
            }
            return true;
        },
        looks);
    if (!newcomer)
        return false;
    closeToMakeRoom(newcomer);
    return true;
}

// Requests that wait beyond the cap, whole, are served in the order they
// came there, and the places under the cap are what moves them: a client
// that asks and leaves its answer unread holds a place that such a request
// is owed. Its system took less than unreadBytes of its answers since the
// accept, less than half the window any system offers unasked (a client
// that reads nothing and offered a small window; a browser busy elsewhere
// takes a whole window meanwhile, and a download far more), and nothing for
// minStalledMs, a few crowded graces. The one stalled longest goes, and its
// place goes to the request that has waited there longest. So a crowd that
// reopens at once moves through the places in turn, each in a few crowded
// graces, and the requests in the system's queue behind it with it: a
// fresh /health is seen soon, and a plain page is served in its order.
// Otherwise those requests, turned away in turn for the newcomers still
// queued, would be answered 503 as often as a crowd that reopens at once
// queues more of them, and a client that reads its answers and asks again
// after its Retry-After would be refused again and again, however it reads.
// A client that has taken more keeps its place for the grace (a download
// that pauses), and so does any where the system does not tell what a
// client took.
bool HttpServer::cutUnreadAnswer(qint64 minStalledMs, std::optional<qint64>* waitMs)
{
    // Half of the 64 KiB window that systems offer by default.
    constexpr qint64 unreadBytes = 32 * 1024;
    const SendingFront front = measuredSendingFront();
    HttpConnection* longest = nullptr;
    qint64 longestMs = 0;
    for (HttpConnection* connection : front) {
        const std::optional<qint64> takenBytes = connection->takenBytes();
        if (!connection->sendsAnswers() || connection->isBeyondCap() || !takenBytes || *takenBytes >= unreadBytes)
            continue;
        const qint64 stalledMs = connection->stalledForMs();
        if (stalledMs < minStalledMs) {
            *waitMs = std::min(waitMs->value_or(minStalledMs - stalledMs), minStalledMs - stalledMs);
            continue;
        }
        if (!longest || stalledMs > longestMs) {
            longest = connection;
            longestMs = stalledMs;
        }
    }
    if (!longest)
        return false;
    cut(longest);
    return true;
}

// A request that waits for a place has no handler at work: where every
// place for handlers is taken and the connections are busy with them, the
// one that has waited longest makes room once past its grace (otherwise
// requests that wait, pipelined behind each other, would hold their
// connections at the cap for the place wait each, and the newcomers would
// wait for them all that time).
bool HttpServer::closeWaitingForPlace(qint64 minWaitedMs, std::optional<qint64>* waitMs)
{
    HttpConnection* longest = nullptr;
    qint64 longestMs = -1;
    for (const ConnectionList* queue : { &m_waitingForPlaces->own, &m_waitingForPlaces->proxied }) {
        HttpConnection* const first = queue->first();
        const std::optional<qint64> waitedMs = first ? first->waitingForPlaceMs() : std::nullopt;
        if (waitedMs && *waitedMs > longestMs) {
            longest = first;
            longestMs = *waitedMs;
        }
    }
    if (!longest)
        return false;
    if (longestMs < minWaitedMs) {
        *waitMs = std::min(waitMs->value_or(minWaitedMs - longestMs), minWaitedMs - longestMs);
        return false;
    }
    closeToMakeRoom(longest);
    return true;
}

void HttpServer::closeToMakeRoom(HttpConnection* connection)
{
    connection->closeToMakeRoom();
    // Its place is free at once (destroyed() counts it out).
    delete connection;
}

// The request that makes the least progress makes room: the fewest bytes
// since its first byte, per second, whatever its rate (a client just above
// any rate would hold its place for ever, and a crowd of them every place).
// Looked at from the request that began first.
bool HttpServer::cutSlowestRequest(qint64 minReceivingMs, std::optional<qint64>* waitMs)
{
    constexpr int looks = 64;
    HttpConnection* slowest = nullptr;
    qint64 slowestRate = 0;
    m_receivingConnections->visit(
        [&](HttpConnection* connection) {
            if (connection->isBeyondCap())
                return;
            const qint64 forMs = connection->receivingForMs();
            if (forMs < minReceivingMs) {
                if (waitMs)
                    *waitMs = std::min(waitMs->value_or(minReceivingMs), minReceivingMs - forMs);
                return;
            }
            const qint64 rate = connection->receivedBytes() * 1000 / std::max<qint64>(forMs, 1);
            if (!slowest || rate < slowestRate) {
                slowest = connection;
                slowestRate = rate;
            }
        },
        looks);
    if (!slowest)
        return false;
    cut(slowest);
    return true;
}

// The connections at the front of the list of those sending answers (the
// one stalled longest first), each asked what its client took: each moves in
// the list, or out of it, to match.
HttpServer::SendingFront HttpServer::measuredSendingFront() const
{
    SendingFront front;
    m_sendingConnections->visit([&front](HttpConnection* connection) { front.append(connection); }, sendingLooks);
    for (HttpConnection* connection : front)
        connection->measureProgressOut();
    return front;
}

// The list is in the order of the connections' last progress out: the one
// at its front has been stalled longest. Those at the front are asked what
// their clients took: one that took more moves to the back. Of those stalled
// for at least minStalledMs, the one whose client took the fewest bytes a
// second goes: a client that takes its answers slowly but steadily keeps its
// place, and so does one that took them fast and pauses, against clients
// that take none.
bool HttpServer::cutStalledAnswer(
    qint64 minStalledMs, qint64 minWaitedForMs, std::optional<qint64>* waitMs, std::optional<qint64>* workWaitMs)
{
    const SendingFront front = measuredSendingFront();
    HttpConnection* slowest = nullptr;
    qint64 slowestRate = 0;
    for (HttpConnection* connection : front) {
        if (!connection->sendsAnswers() || connection->isBeyondCap() || connection->stalledForMs() < minStalledMs)
            continue;
        const qint64 rate = connection->tookBytesPerSecond();
        if (!slowest || rate < slowestRate) {
            slowest = connection;
            slowestRate = rate;
        }
    }
    // One whose client took fewer bytes a second, stalled for minWaitedForMs
    // but not yet for minStalledMs: the newcomers wait for it rather than
    // cut a better one.
    // Stalled for a moment only, it may be a client busy elsewhere (whose
    // answers came together with others'): the newcomers wait for it as for
    // a connection at work, until it has stalled for ten of minWaitedForMs.
    const qint64 heldBackMs = std::min(minStalledMs, 10 * minWaitedForMs);
    std::optional<qint64> waitForSlower;
    qint64 longestStalledMs = 0;
    for (HttpConnection* connection : front) {
        const qint64 stalledMs = connection->stalledForMs();
        if (connection->sendsAnswers() && !connection->isBeyondCap() && stalledMs >= minWaitedForMs
            && stalledMs < minStalledMs && (!slowest || connection->tookBytesPerSecond() < slowestRate)) {
            waitForSlower = std::min(waitForSlower.value_or(minStalledMs), minStalledMs - stalledMs);
            longestStalledMs = std::max(longestStalledMs, stalledMs);
        }
    }
    if (waitForSlower) {
        std::optional<qint64>* const into = longestStalledMs >= heldBackMs ? waitMs : workWaitMs;
        *into = std::min(into->value_or(*waitForSlower), *waitForSlower);
        return false;
    }
    if (!slowest)
        return false;
    cut(slowest);
    return true;
}

// Of the connections with answers on their way out, connected for the grace
// at least, the one whose client took the fewest bytes a second goes,
// whatever its rate: a client that takes its answers just fast enough never
// to stall would hold its place for ever, and a crowd of them every place.
// The rate counts the time its answers were under way, not the time it was
// idle between them, and what it takes now: each byte and moment weighs half
// as much half a second later. A browser's connection kept alive for a minute
// that now takes a large answer fast is fast, a client that took its first
// answers fast and now takes them slowly is slow within a few seconds, and a
// client's pause in the middle of its answers counts against it. The grace
// runs from the accept, not from the start of the answers going out now: a
// client that asks for one page after another, each taken whole within the
// grace, starts its answers anew all the time, and a crowd of them would
// always have one that has yet to get that far. One
// connected more recently may turn out slower (its first answer fills the
// buffers at once, and its rate says little yet): the newcomers wait for it
// to get that far rather than cut another on that guess. Looked at from the
// one stalled longest. A client that takes its answers is at work: the
// newcomers wait the grace for another to make room (a client that takes
// none may be about to stall for its grace) before it goes, and none goes
// while answers are on their way out on fewer than half of the places: the
// others, at work on answers yet to come, may have clients that take none,
// and a rate is the slowest only among others.
bool HttpServer::cutSlowestAnswer(qint64 graceMs, qint64 wantedMs, std::optional<qint64>* waitMs)
{
    const SendingFront front = measuredSendingFront();
    if (2 * m_sendingConnections->size() < openConnections())
        return false;
    HttpConnection* slowest = nullptr;
    qint64 slowestRate = 0;
    std::optional<qint64> wait;
    for (HttpConnection* connection : front) {
        if (!connection->sendsAnswers() || connection->isBeyondCap())
            continue;
        const qint64 connectedMs = connection->connectedForMs();
        if (connectedMs < graceMs) {
            wait = std::min(wait.value_or(graceMs - connectedMs), graceMs - connectedMs);
            continue;
        }
        const qint64 rate = connection->takesBytesPerSecond();
        if (!slowest || rate < slowestRate) {
            slowest = connection;
            slowestRate = rate;
        }
    }
    if (slowest && wantedMs < graceMs)
        wait = std::min(wait.value_or(graceMs - wantedMs), graceMs - wantedMs);
    if (wait) {
        *waitMs = std::min(waitMs->value_or(*wait), *wait);
        return false;
    }
    if (!slowest)
        return false;
    cut(slowest);
    return true;
}

void HttpServer::cut(HttpConnection* connection)
{
    connection->abort();
    // Its place is free at once: counted out now, not when it is deleted.
    disconnect(connection, &QObject::destroyed, this, nullptr);
    --m_servedConnections;
}

// A WebSocket's owner alone knows its frames, so no close frame can be put
// between them here: the socket is reset (no lingering over unsent bytes),
// and its owner sees its connection end.
bool HttpServer::cutQuietestSocket(qint64 minQuietMs, bool peerTakesNothing)
{
    const qint64 nowMs = m_clock.elapsed();
    qsizetype quietest = -1;
    for (qsizetype i = 0; i < m_handedOver.size(); ++i) {
        const HandedOver& known = m_handedOver.at(i);
        if (!known.socket || nowMs - *known.activeAtMs < minQuietMs
            || (quietest >= 0 && *known.activeAtMs >= *m_handedOver.at(quietest).activeAtMs))
            continue;
        if (peerTakesNothing && !holdsUntaken(*known.socket))
            continue;
        quietest = i;
    }
    if (quietest < 0)
        return false;
    // Its place is free at once: out of the list before anything else.
    const QPointer<QTcpSocket> socket = m_handedOver.takeAt(quietest).socket;
    const ::linger reset { 1, 0 };
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    socket->abort();
    return true;
}

// Quiet for a while, a socket whose bytes wait unsent, or handed to the
// system and not acknowledged, has a peer that takes nothing (one that is
// there acknowledges within a round trip).
bool HttpServer::holdsUntaken(QTcpSocket& socket)
{
    if (socket.bytesToWrite() > 0)
        return true;
    const std::optional<AcknowledgedBytes> measured = acknowledgedBytes(socket.socketDescriptor());
    return measured && measured->queued > 0;
}

// No connection could be taken (typically: no descriptor left). Accepting
// pauses and resumes after a back-off, and at once when a connection closes
// and gives a descriptor back; the burst is logged once.
void HttpServer::onAcceptFailed(const QString& error)
{
    const bool burstStarts = m_acceptRetryMs == 0;
    if (burstStarts)
        core::QbLogger::error(QStringLiteral("[HttpServer] Accepting a connection failed (%1); retrying").arg(error));
    m_acceptRetryMs = burstStarts ? std::max(m_limits.acceptRetryMinMs, 1)
                                  : std::min(m_acceptRetryMs * 2, std::max(m_limits.acceptRetryMaxMs, 1));
    m_acceptNotifier->setEnabled(false);
    m_acceptRetry->start(m_acceptRetryMs);
}

void HttpServer::resumeAccepting()
{
    if (!m_acceptNotifier)
        return;
    m_acceptRetry->stop();
    m_waitingForRoom = false;
    m_acceptNotifier->setEnabled(true);
    // Whatever waits already gives no new notification.
    acceptConnections();
}

int HttpServer::openConnections()
{
    if (m_servedConnections + m_handedOver.size() >= m_limits.maxConnections)
        pruneHandedOver();
    return int(m_servedConnections + m_handedOver.size());
}

void HttpServer::pruneHandedOver()
{
    m_handedOver.removeIf([](const HandedOver& known) { return known.socket.isNull(); });
    m_handedOverAfterPrune = m_handedOver.size();
}

void HttpServer::onConnectionClosed()
{
    if (m_acceptRetryMs > 0 || m_waitingForRoom)
        QMetaObject::invokeMethod(this, &HttpServer::resumeAccepting, Qt::QueuedConnection);
}

void HttpServer::handOver(
    const HttpRequest& request, QTcpSocket* socket, std::shared_ptr<HttpRequestHandler::Route> route)
{
    socket->setParent(this);
    // A client that leaves before anyone took the socket over leaves no dead
    // socket behind (a QWebSocket made from it tolerates this too).
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, &HttpServer::onConnectionClosed);
    // Bytes either way, whoever reads and writes them.
    auto activeAtMs = std::make_shared<qint64>(m_clock.elapsed());
    const auto noteActivity = [this, activeAtMs] { *activeAtMs = m_clock.elapsed(); };
    connect(socket, &QTcpSocket::readyRead, this, noteActivity);
    connect(socket, &QTcpSocket::bytesWritten, this, noteActivity);
    if (m_handedOver.size() >= 2 * m_handedOverAfterPrune + 16)
        pruneHandedOver();
    m_handedOver.append({ socket, std::move(activeAtMs) });

    // From the event loop, so the route may close or delete this server.
    QMetaObject::invokeMethod(
        this,
        [request, route = std::move(route), guarded = QPointer<QTcpSocket>(socket)] {
            if (!guarded)
                return;
            if (guarded->state() != QAbstractSocket::ConnectedState) {
                guarded->abort();
                guarded->deleteLater();
                return;
            }
            route->upgrade(request, guarded);
        },
        Qt::QueuedConnection);
}

} // namespace corvane::net

#include "moc_http_server.cpp"
