#include "http_connection.h"

#include "acknowledged_bytes.h"
#include "header_tokens.h"
#include "socket_write.h"

#include "core/async.h"
#include "core/qb_logger.h"
#include "core/queued_calls.h"

#include <QScopeGuard>
#include <QTcpSocket>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <sys/socket.h>

namespace corvane::net {

namespace {

// Requests read ahead of their answers on one connection; beyond that the
// connection reads no further until answers are written.
constexpr std::size_t maxOpenExchanges = 32;
// Bytes looked at in one step, on top of a head held in the socket.
constexpr qsizetype readChunk = 64 * 1024;
// A streamed body is read while the socket holds less than this unsent, in
// pieces of at most streamPiece.
constexpr qint64 streamWriteLimit = 512 * 1024;
constexpr qsizetype streamPiece = 64 * 1024;
// The weight of what a client took, and of the time its answers were under
// way, halves with each such age: its rate is what it takes now.
constexpr double rateHalfLifeMs = 500;

// The weighed figures of a connection's rate, aged by elapsedMs of time
// under way since they were brought up to date: takenBytes taken over that
// time (spread over it, as the system tells what was acknowledged only now
// and then), and the time itself.
struct RecentRate {
    double takenBytes = 0;
    double underWayMs = 0;
};

RecentRate agedRate(RecentRate rate, qint64 elapsedMs, qint64 takenBytes)
{
    if (elapsedMs <= 0) {
        rate.takenBytes += double(takenBytes);
        return rate;
    }
    const double kept = std::exp2(-double(elapsedMs) / rateHalfLifeMs);
    // The weights of the moments of that time, all together.
    const double weight = rateHalfLifeMs / std::numbers::ln2 * (1 - kept);
    rate.takenBytes = rate.takenBytes * kept + double(takenBytes) * weight / double(elapsedMs);
    rate.underWayMs = rate.underWayMs * kept + weight;
    return rate;
}

// The system is asked what a client acknowledged at most this often.
constexpr qint64 acknowledgedMeasureMs = 5;
// A client that has taken nothing of its answers for this long (while the
// system has no room for more of them, or, where it tells what the client
// acknowledged, while it holds them unacknowledged) gets its next request
// read only once it takes some.
constexpr qint64 takesNothingMs = 50;
// A connection held back so, whose answers the system has all taken, asks
// what the client acknowledged this soon, then at twice the interval each
// time it took nothing, up to the longest.
constexpr qint64 firstWatchMs = 10;
constexpr qint64 longestWatchMs = 250;

HttpResponse plainStatus(int status)
{
    return HttpResponse::text(status, QString::fromLatin1(http_status_str(static_cast<http_status>(status))));
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, Settings settings, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_settings(std::move(settings))
    , m_idleEntry(*m_settings.idleConnections, this)
    , m_receivingEntry(*m_settings.receivingConnections, this)
    , m_sendingEntry(*m_settings.sendingConnections, this)
    , m_newcomerEntry(*m_settings.newcomers, this)
    , m_ownPlaceEntry(m_settings.waitingForPlaces->own, this)
    , m_proxiedPlaceEntry(m_settings.waitingForPlaces->proxied, this)
    , m_parser(m_settings.limits.maxHeaderBytes, m_settings.limits.maxBodyBytes)
    , m_acknowledgementWatch(*m_settings.acknowledgementWatch, [this] { onAcknowledgementWatch(); })
    , m_peerAddress(socket->peerAddress())
    , m_peerPort(socket->peerPort())
    , m_bodyReservation(m_settings.bufferedBodyBytes)
{
    m_socket->setParent(this);
    m_beyondCap = m_settings.beyondCap;
    m_acceptClock.start();
    // Asked once for every head: the route is resolved there, once.
    m_parser.setBodyStreaming([this](const HttpRequest& head) {
        m_route = routeFor(head);
        return m_route && m_route->streamsBody();
    });
    // Bounded input: the socket stops reading from the network while this
    // much waits unread (a held head always fits).
    m_socket->setReadBufferSize(m_settings.limits.maxHeaderBytes + readChunk);
    // An answer's head and a streamed body go out in several writes; none
    // of them should wait for the client's acknowledgement.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readInput);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::onDisconnected);

    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &HttpConnection::onIdleTimeout);
    restartIdleTimer();
    m_headTimer.setSingleShot(true);
    m_headTimer.setInterval(m_settings.limits.headTimeoutMs);
    connect(&m_headTimer, &QTimer::timeout, this, &HttpConnection::onHeadTimeout);
    // The first head's deadline counts from the accept: a connection that
    // sends nothing holds its place no longer than one that drips.
    if (m_settings.limits.headTimeoutMs > 0)
        m_headTimer.start();
    m_requestClock.start();
    m_bodyTimer.setSingleShot(true);
    m_bodyTimer.setInterval(m_settings.limits.bodyRateWindowMs);
    connect(&m_bodyTimer, &QTimer::timeout, this, &HttpConnection::onBodyWindow);
    m_placeTimer.setSingleShot(true);
    connect(&m_placeTimer, &QTimer::timeout, this, &HttpConnection::onPlaceWaitOver);
    // Waiting for its first request.
    noteState();
    countHandlers();
}

HttpConnection::~HttpConnection()
{
    leaveLists();
    endUpload(true);
    dropExchanges();
}

// Streams of answers that will never be sent are cancelled, so that their
// producers stop.
void HttpConnection::dropExchanges()
{
    std::deque<Exchange> dropped;
    dropped.swap(m_exchanges);
    for (Exchange& exchange : dropped) {
        if (exchange.stream) {
            exchange.stream->disconnect(this);
            exchange.stream->cancel();
        }
    }
}

// The body being streamed to a handler ends: whole, or broken off (the
// handler must not take a cut body for a whole one).
void HttpConnection::endUpload(bool failed)
{
    const std::shared_ptr<HttpBodyStream> upload = std::exchange(m_upload, {}).lock();
    m_uploading = false;
    m_uploadWaits = false;
    m_bodyTimer.stop();
    if (!upload)
        return;
    upload->disconnect(this);
    if (failed)
        upload->fail();
    else
        upload->finish();
}

void HttpConnection::abort()
{
    m_ended = true;
    leaveLists();
    endUpload(true);
    dropExchanges();
    m_idleTimer.stop();
    m_headTimer.stop();
    m_bodyTimer.stop();
    if (m_socket) {
        m_socket->flush();
        m_socket->abort();
    }
    deleteLater();
}

bool HttpConnection::isIdle() const
{
    return !m_ended && m_input == Input::reading && m_exchanges.empty() && !m_uploading && m_parser.inHead()
        && m_heldHeadBytes == 0 && m_socket->bytesToWrite() == 0;
}

qint64 HttpConnection::unsentAnswerBytes() const
{
    qint64 unsent = m_socket ? m_socket->bytesToWrite() : 0;
    for (const Exchange& exchange : m_exchanges) {
        if (exchange.answer && !exchange.headWritten)
            unsent += exchange.answer->size() + exchange.body.size();
    }
    return unsent;
}

bool HttpConnection::receivesRequest() const
{
    return !m_ended && m_input == Input::reading && !m_uploadWaits && (m_heldHeadBytes > 0 || !m_parser.inHead());
}

void HttpConnection::noteState()
{
    if (m_leftLists)
        return;
    // Also while the connection closes after its last answer: a client that
    // takes none of it holds a place like any other.
    if (m_socket && m_socket->bytesToWrite() == 0 && m_awaitsAcknowledgement)
        takeAcknowledgements();
    if (m_socket && (m_socket->bytesToWrite() > 0 || (m_awaitsAcknowledgement && m_measuresAcknowledged))) {
        if (!m_sendingEntry.isLinked()) {
            m_sendingClock.start();
            m_underWayClock.start();
            advanceRate(0);
        }
        m_sendingEntry.link();
    } else {
        leaveSending();
    }
    if (isIdle() && !awaitsFirstHead())
        m_idleEntry.link();
    else
        m_idleEntry.unlink();
    if (receivesRequest())
        m_receivingEntry.link();
    else
        m_receivingEntry.unlink();
    // Once unlinked, never again: a whole head has come, or the input ended.
    if (awaitsFirstHead())
        m_newcomerEntry.link();
    else
        m_newcomerEntry.unlink();
}

void HttpConnection::leaveLists()
{
    m_leftLists = true;
    m_idleEntry.unlink();
    m_receivingEntry.unlink();
    leaveSending();
    m_newcomerEntry.unlink();
    // A request that waits for a place waits no more.
    m_ownPlaceEntry.unlink();
    m_proxiedPlaceEntry.unlink();
    m_placeTimer.stop();
    m_waitingRequest.reset();
    m_acknowledgementWatch.cancel();
    countHandlers();
}

void HttpConnection::leaveSending()
{
    if (!m_sendingEntry.isLinked())
        return;
    advanceRate(0);
    m_underWayMs += m_underWayClock.elapsed();
    m_sendingEntry.unlink();
}

void HttpConnection::countHandlers()
{
    const bool without = !m_leftLists && m_runningHandlers == 0;
    if (without == m_countedWithoutHandlers)
        return;
    *m_settings.connectionsWithoutHandlers += without ? 1 : -1;
    m_countedWithoutHandlers = without;
}

bool HttpConnection::hasPlaceToSpare() const
{
    return m_settings.limits.maxActiveRequests - *m_settings.activeRequests > *m_settings.connectionsWithoutHandlers;
}

// A client that reads takes more as the socket's bytes go out, and its next
// request is read then (onBytesWritten(), or watchAcknowledgements() where
// the system has taken every byte). Where the system tells what the client
// acknowledged, answers it merely queued count as not taken.
bool HttpConnection::clientTakesNothing()
{
    if (!m_socket || !m_sendingEntry.isLinked() || (m_socket->bytesToWrite() == 0 && !m_measuresAcknowledged))
        return false;
    takeAcknowledgements();
    return m_sendingClock.elapsed() >= takesNothingMs;
}

void HttpConnection::watchAcknowledgements()
{
    if (m_socket->bytesToWrite() > 0 || m_acknowledgementWatch.isScheduled())
        return;
    m_acknowledgementWatchMs = std::clamp(m_acknowledgementWatchMs * 2, firstWatchMs, longestWatchMs);
    m_acknowledgementWatch.schedule(m_acknowledgementWatchMs);
}

void HttpConnection::onAcknowledgementWatch()
{
    if (m_ended || !std::exchange(m_heldByAnswers, false))
        return;
    // Held back again (and watched) while the client still takes nothing.
    readInput();
}

void HttpConnection::onBytesWritten(qint64 bytes)
{
    // Also while the connection closes: a client that still takes the last
    // answer is not idle.
    restartIdleTimer();
    // Bytes the system queued are progress, and what the client took, only
    // where it does not tell what the client took of them.
    if (!m_measuresAcknowledged) {
        advanceRate(bytes);
        m_acknowledgedBytes += bytes;
        if (m_sendingEntry.isLinked()) {
            m_sendingEntry.moveToBack();
            m_sendingClock.start();
        }
    }
    noteState();
    if (m_heldByAnswers && unsentAnswerBytes() < m_settings.limits.maxUnsentAnswerBytes) {
        m_heldByAnswers = false;
        // Not from inside this signal, which a write of an answer may send.
        QMetaObject::invokeMethod(this, &HttpConnection::readInput, Qt::QueuedConnection);
    }
    if (!m_exchanges.empty() && m_exchanges.front().stream && m_exchanges.front().headWritten)
        writeAnswers();
}

void HttpConnection::measureProgressOut()
{
    if (m_leftLists || !m_sendingEntry.isLinked())
        return;
    takeAcknowledgements();
    noteState();
}

void HttpConnection::takeAcknowledgements()
{
    if (!m_socket || !m_measuresAcknowledged
        || (m_acknowledgedClock.isValid() && m_acknowledgedClock.elapsed() < acknowledgedMeasureMs))
        return;
    m_acknowledgedClock.start();
    const std::optional<AcknowledgedBytes> measured = acknowledgedBytes(m_socket->socketDescriptor());
    if (!measured) {
        // From here on, what the socket hands to the system counts.
        m_measuresAcknowledged = false;
        return;
    }
    if (measured->acknowledged > m_acknowledgedBytes) {
        advanceRate(measured->acknowledged - m_acknowledgedBytes);
        m_acknowledgedBytes = measured->acknowledged;
        m_acknowledgementWatchMs = 0;
        if (m_sendingEntry.isLinked()) {
            m_sendingEntry.moveToBack();
            m_sendingClock.start();
        }
    }
    if (measured->queued == 0)
        m_awaitsAcknowledgement = false;
}

qint64 HttpConnection::underWayMs() const
{
    return m_underWayMs + (m_sendingEntry.isLinked() ? m_underWayClock.elapsed() : 0);
}

void HttpConnection::advanceRate(qint64 takenBytes)
{
    const qint64 nowMs = underWayMs();
    const RecentRate rate = agedRate({ m_recentTakenBytes, m_recentUnderWayMs }, nowMs - m_rateAtMs, takenBytes);
    m_recentTakenBytes = rate.takenBytes;
    m_recentUnderWayMs = rate.underWayMs;
    m_rateAtMs = nowMs;
}

qint64 HttpConnection::tookBytesPerSecond() const
{
    return m_acknowledgedBytes * 1000 / std::max<qint64>(underWayMs(), 1);
}

qint64 HttpConnection::takesBytesPerSecond() const
{
    const RecentRate rate = agedRate({ m_recentTakenBytes, m_recentUnderWayMs }, underWayMs() - m_rateAtMs, 0);
    return qint64(rate.takenBytes * 1000 / std::max(rate.underWayMs, 1.0));
}

qint64 HttpConnection::receivingForMs() const
{
    return m_requestClock.isValid() ? m_requestClock.elapsed() : 0;
}

bool HttpConnection::waitsForRequest()
{
    if (!isIdle())
        return false;
    // Answers its client has not acknowledged yet: at work still. (Asked
    // here without a move in the lists, which the server may be going
    // through.)
    takeAcknowledgements();
    if (m_awaitsAcknowledgement && m_measuresAcknowledged)
        return false;
    return !hasUnreadBytes();
}

bool HttpConnection::awaitsFirstHead() const
{
    return !m_ended && m_input == Input::reading && m_nextId == 0 && m_parser.inHead();
}

bool HttpConnection::hasUnreadBytes() const
{
    if (m_socket->bytesAvailable() > m_heldHeadBytes)
        return true;
    // Bytes the system holds for the socket. (None, or the client's close:
    // it waits, or is gone.)
    char byte = 0;
    return ::recv(int(m_socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void HttpConnection::admit()
{
    m_beyondCap = false;
    if (!std::exchange(m_waitsForRoom, false) || m_ended)
        return;
    const QPointer<HttpConnection> self(this);
    if (onHeadComplete() && self)
        readInput();
    if (self)
        noteState();
}

void HttpConnection::turnAway()
{
    if (!std::exchange(m_waitsForRoom, false) || m_ended)
        return;
    refuseAndClose(503, { { QByteArrayLiteral("Retry-After"), QByteArrayLiteral("1") } });
}

void HttpConnection::closeToMakeRoom()
{
    m_ended = true;
    leaveLists();
    m_idleTimer.stop();
    m_headTimer.stop();
    m_bodyTimer.stop();
    m_socket->disconnect(this);
    m_socket->abort();
}

std::optional<qint64> HttpConnection::waitingForPlaceMs() const
{
    if (!m_waitingRequest || m_ended)
        return std::nullopt;
    return m_placeClock.elapsed();
}

void HttpConnection::readInput()
{
    restartIdleTimer();
    const QPointer<HttpConnection> self(this);
    const auto noteAfterwards = qScopeGuard([this, &self] {
        if (self)
            noteState();
    });
    QVarLengthArray<char, 4096> data;
    while (self && !m_ended) {
        if (m_input == Input::discarding) {
            m_socket->skip(m_socket->bytesAvailable());
            return;
        }
        if (m_input == Input::keeping || m_uploadWaits || m_waitingRequest || m_waitsForRoom)
            return;
        // Between requests only (a body being read goes on): the requests
        // that wait for their turn stay unread. Where places for handlers
        // run short, one at a time.
        const int share = hasPlaceToSpare() ? std::max(1, m_settings.limits.maxActiveRequestsPerConnection) : 1;
        if (m_parser.inHead() && (m_exchanges.size() >= maxOpenExchanges || m_runningHandlers >= share))
            return;
        // Before a request's first byte: one whose head has begun comes in
        // whole (its deadline runs).
        if (m_parser.inHead() && m_heldHeadBytes == 0
            && (unsentAnswerBytes() >= m_settings.limits.maxUnsentAnswerBytes || clientTakesNothing())) {
            m_heldByAnswers = true;
            watchAcknowledgements();
            return;
        }
        const qint64 available = m_socket->bytesAvailable();
        if (available <= m_heldHeadBytes)
            return;

        // Copied into memory of our own: a small request stays on the stack.
        // A byte more than the socket holds, where it fits: the socket stops
        // reading from the system while its buffer is full, and reads on
        // only once a read goes beyond what it holds; a head left in it
        // would otherwise wait for the rest of its bytes until its deadline.
        data.resize(std::min<qint64>(available + 1, m_heldHeadBytes + readChunk));
        data.resize(std::max<qint64>(m_socket->peek(data.data(), data.size()), 0));
        qsizetype used = 0;
        const HttpRequestParser::Result result
            = m_parser.parse(QByteArrayView(data.constData(), data.size()).sliced(m_heldHeadBytes), &used);
        // A request's progress counts from its first byte.
        if (used > 0 && !m_requestClock.isValid())
            m_requestClock.start();
        m_requestBytes += used;
        switch (result) {
        case HttpRequestParser::Result::needMore:
            if (m_parser.inHead()) {
                m_heldHeadBytes += used;
                // A later head's deadline counts from its first byte.
                if (used > 0 && !m_headTimer.isActive() && m_settings.limits.headTimeoutMs > 0)
                    m_headTimer.start();
            } else {
                consume(used);
                m_bodyWindowBytes += used;
                if (!reserveBufferedBody() || !passStreamedBody())
                    return;
            }
            break;
        case HttpRequestParser::Result::headComplete:
            m_headTimer.stop();
            m_heldHeadBytes += used;
            // Beyond the cap only a route that answers at once is served;
            // any other request waits here, its head in the socket, for
            // room under the cap.
            if (m_beyondCap
                && (!m_route || !m_route->answersAtOnce()
                    || (m_parser.isWebSocketUpgrade() && m_route->takesUpgrade()))) {
                m_waitsForRoom = true;
                if (m_settings.waitsForRoom)
                    m_settings.waitsForRoom();
                return;
            }
            if (!onHeadComplete())
                return;
            break;
        case HttpRequestParser::Result::messageComplete: {
            m_headTimer.stop();
            m_bodyTimer.stop();
            m_requestClock.invalidate();
            m_requestBytes = 0;
            consume(used);
            if (!m_parser.keepAlive() || m_beyondCap)
                m_input = Input::discarding;
            if (m_uploading) {
                passStreamedBody();
                endUpload(false);
                m_parser.takeRequest(); // its handler has it already
                break;
            }
            if (!reserveBufferedBody())
                return;
            HttpRequest request = m_parser.takeRequest();
            const quint64 id = pushExchange(request).id;
            startRequest(std::move(request), id, std::exchange(m_route, {}));
            break;
        }
        case HttpRequestParser::Result::failed:
            if (m_uploading) {
                // Its handler runs already: the connection is cut.
                abort();
                return;
            }
            fail(m_parser.failure());
            return;
        }
    }
}

std::shared_ptr<HttpConnection::Route> HttpConnection::routeFor(const HttpRequest& head)
{
    try {
        return m_settings.handler->route(head);
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[HttpServer] No route for: ") + QString::fromLatin1(head.method) + u' ' + head.path,
            std::current_exception());
    }
    return nullptr;
}

bool HttpConnection::onHeadComplete()
{
    if (m_parser.isWebSocketUpgrade() && m_route && m_route->takesUpgrade()) {
        Exchange upgrade;
        upgrade.id = m_nextId++;
        upgrade.upgradeRoute = std::exchange(m_route, {});
        upgrade.upgrade = m_parser.request();
        upgrade.upgrade->peerAddress = m_peerAddress;
        upgrade.upgrade->peerPort = m_peerPort;
        m_exchanges.push_back(std::move(upgrade));
        m_input = Input::keeping;
        writeAnswers();
        return false;
    }
    consume(0);
    const bool mayContinue = m_parser.expectsContinue() && m_exchanges.empty();
    if (m_parser.isStreamingBody()) {
        HttpRequest request = m_parser.request();
        request.bodyStream = HttpBodyStream::create(m_settings.limits.streamedBodyBufferBytes);
        request.bodyLength = m_parser.declaredBodyLength();
        m_upload = request.bodyStream;
        m_uploading = true;
        // A handler that wants no more of the body (cancels it, or lets it
        // go): the rest is read and dropped.
        const auto goOn = [this] {
            if (!std::exchange(m_uploadWaits, false))
                return;
            // Held back by the handler: the client's progress counts anew.
            m_requestClock.start();
            m_requestBytes = 0;
            QMetaObject::invokeMethod(this, &HttpConnection::readInput, Qt::QueuedConnection);
        };
        connect(request.bodyStream.get(), &HttpBodyStream::drained, this, goOn);
        connect(request.bodyStream.get(), &HttpBodyStream::cancelled, this, goOn);
        connect(request.bodyStream.get(), &QObject::destroyed, this, goOn);
        const quint64 id = pushExchange(request).id;
        m_uploadId = id;
        startRequest(std::move(request), id, std::exchange(m_route, {}));
    }
    // A buffered body counts against the bound as its bytes arrive
    // (reserveBufferedBody()), not by the length its head declares: a client
    // that declares much and sends little holds nothing of it.
    if (mayContinue)
        m_socket->write(QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n"));
    if (m_parser.expectsBody())
        startBodyClock();
    return true;
}

bool HttpConnection::passStreamedBody()
{
    if (!m_uploading)
        return true;
    const QByteArray piece = m_parser.takeStreamedBody();
    const std::shared_ptr<HttpBodyStream> upload = m_upload.lock();
    if (!upload || upload->isCancelled())
        return true; // nobody reads it any more
    const QPointer<HttpConnection> self(this);
    if (!piece.isEmpty())
        upload->write(piece);
    if (!self || !m_uploading)
        return false;
    if (upload->isFull()) {
        m_uploadWaits = true;
        return false;
    }
    return true;
}

bool HttpConnection::reserveBufferedBody()
{
    if (m_uploading)
        return true;
    const qint64 growth = m_parser.bufferedBodyBytes() - m_bodyReservation.bytes();
    if (m_bodyReservation.tryAdd(growth, m_settings.limits.maxBufferedBodyBytes))
        return true;
    m_bodyReservation.release();
    refuseAndClose(503);
    return false;
}

void HttpConnection::startBodyClock()
{
    if (m_settings.limits.bodyRateWindowMs <= 0 || m_settings.limits.minBodyBytesPerWindow <= 0)
        return;
    m_bodyWindowBytes = 0;
    m_bodyTimer.start();
}

// A window of the body's minimum rate has passed. A client that the server
// itself holds back (a streamed body's handler reads slowly) is not at fault.
void HttpConnection::onBodyWindow()
{
    if (m_ended || m_parser.inHead() || m_input != Input::reading)
        return;
    if (!m_uploadWaits && m_bodyWindowBytes < m_settings.limits.minBodyBytesPerWindow) {
        m_bodyReservation.release();
        refuseAndClose(408);
        return;
    }
    m_bodyWindowBytes = 0;
    m_bodyTimer.start();
}

void HttpConnection::consume(qsizetype bytes)
{
    m_socket->skip(m_heldHeadBytes + bytes);
    m_heldHeadBytes = 0;
}

HttpConnection::Exchange& HttpConnection::pushExchange(const HttpRequest& request)
{
    Exchange exchange;
    exchange.id = m_nextId++;
    exchange.headRequest = request.method == "HEAD";
    exchange.keepAlive = m_parser.keepAlive() && !m_beyondCap;
    exchange.http10 = m_parser.isHttp10();
    m_exchanges.push_back(std::move(exchange));
    return m_exchanges.back();
}

void HttpConnection::startRequest(HttpRequest request, quint64 id, std::shared_ptr<Route> route)
{
    request.peerAddress = m_peerAddress;
    request.peerPort = m_peerPort;
    request.connection = this;

    // Too many handlers at work on this server: the request waits for a
    // place, in the order of the server's requests that wait, and no further
    // one of this connection is read meanwhile; after placeWaitMs it is
    // refused, in its turn (a streamed body's client would wait unread: it is
    // refused at once). A proxied request leaves the reserve to the others;
    // one answered at once takes no place. A request without a route (its
    // handler raised) is answered as a failed one.
    const bool atOnce = route && route->answersAtOnce();
    const std::shared_ptr<int> active = atOnce ? std::shared_ptr<int>() : m_settings.activeRequests;
    if (!route || (active && *active >= placesFor(*route))) {
        if (route && !request.bodyStream && m_settings.limits.placeWaitMs > 0) {
            m_waitingRequest = WaitingRequest { std::move(request), id, std::move(route),
                std::exchange(m_bodyReservation, ByteReservation(m_settings.bufferedBodyBytes)) };
            (m_waitingRequest->route->isProxied() ? m_proxiedPlaceEntry : m_ownPlaceEntry).link();
            m_placeTurn = m_settings.waitingForPlaces->nextTurn++;
            m_placeClock.start();
            m_placeTimer.start(m_settings.limits.placeWaitMs);
            return;
        }
        m_bodyReservation.release();
        if (request.bodyStream)
            request.bodyStream->cancel();
        answer(id, plainStatus(route ? 503 : 500));
        return;
    }
    if (!active) {
        runHandler(std::move(request), id, std::move(route), HandlerPlace(),
            std::exchange(m_bodyReservation, ByteReservation(m_settings.bufferedBodyBytes)));
        return;
    }
    ++*active;
    runHandler(std::move(request), id, std::move(route), HandlerPlace(active, m_settings.waitingForPlaces),
        std::exchange(m_bodyReservation, ByteReservation(m_settings.bufferedBodyBytes)));
}

void HttpConnection::runHandler(
    HttpRequest request, quint64 id, std::shared_ptr<Route> route, HandlerPlace place, ByteReservation body)
{
    ++m_runningHandlers;
    countHandlers();
    if (route->answersAtOnce()) {
        // It neither waits nor touches the server: answered here, not behind
        // the handlers queued for the next turns of the event loop.
        core::spawnDetached(serve(QPointer<HttpConnection>(this), std::move(route), std::move(request), id,
            std::move(place), std::move(body)));
        return;
    }
    // The handler starts from the event loop, never inside this connection's
    // own call stack: whatever it does (close the server, even delete it)
    // cannot pull the connection away under a running member function. Its
    // place and the body's bytes stay held until its handler is done with
    // them, or are let go with the call where the connection goes first.
    struct Held {
        HandlerPlace place;
        ByteReservation body;
    };
    auto held = std::make_shared<Held>(Held { std::move(place), std::move(body) });
    core::QueuedCalls::post(this, [this, id, held, route = std::move(route), request = std::move(request)]() mutable {
        core::spawnDetached(serve(QPointer<HttpConnection>(this), std::move(route), std::move(request), id,
            std::move(held->place), std::move(held->body)));
    });
}

HttpConnection::HandlerPlace::HandlerPlace(
    std::shared_ptr<int> activeRequests, std::shared_ptr<PlaceQueue> waitingForPlaces)
    : m_activeRequests(std::move(activeRequests))
    , m_waitingForPlaces(std::move(waitingForPlaces))
{
}

void HttpConnection::HandlerPlace::release()
{
    if (!m_activeRequests)
        return;
    const std::shared_ptr<int> activeRequests = std::exchange(m_activeRequests, {});
    const std::shared_ptr<PlaceQueue> waiting = std::exchange(m_waitingForPlaces, {});
    int& active = *activeRequests;
    // The first of each queue; of those that may take it (the place is
    // their own while they wait: counted still), the one whose turn came
    // first.
    HttpConnection* next = nullptr;
    for (const ConnectionList* queue : { &waiting->own, &waiting->proxied }) {
        HttpConnection* const first = queue->first();
        if (first && active - 1 < first->placesFor(*first->m_waitingRequest->route)
            && (!next || first->m_placeTurn < next->m_placeTurn))
            next = first;
    }
    if (next)
        next->takePlace();
    else
        --active;
}

int HttpConnection::placesFor(const Route& route) const
{
    return m_settings.limits.maxActiveRequests - (route.isProxied() ? m_settings.limits.reservedActiveRequests : 0);
}

void HttpConnection::takePlace()
{
    m_ownPlaceEntry.unlink();
    m_proxiedPlaceEntry.unlink();
    m_placeTimer.stop();
    WaitingRequest waiting = std::move(*m_waitingRequest);
    m_waitingRequest.reset();
    runHandler(std::move(waiting.request), waiting.id, std::move(waiting.route),
        HandlerPlace(m_settings.activeRequests, m_settings.waitingForPlaces), std::move(waiting.body));
    // Not from inside the call of the handler that let the place go.
    QMetaObject::invokeMethod(this, &HttpConnection::readInput, Qt::QueuedConnection);
}

void HttpConnection::onPlaceWaitOver()
{
    if (!m_waitingRequest)
        return;
    m_ownPlaceEntry.unlink();
    m_proxiedPlaceEntry.unlink();
    const quint64 id = m_waitingRequest->id;
    m_waitingRequest.reset();
    answer(id, plainStatus(503));
    // Not from inside the timer's signal, which the answer may end with.
    QMetaObject::invokeMethod(this, &HttpConnection::readInput, Qt::QueuedConnection);
}

QCoro::Task<> HttpConnection::serve(QPointer<HttpConnection> connection, std::shared_ptr<Route> route,
    HttpRequest request, quint64 id, HandlerPlace place, ByteReservation body)
{
    // The route lives in this frame until its answer is given, even when the
    // server goes away meanwhile.
    // For the log of a failure only (shared copies, no text made here).
    const QByteArray method = request.method;
    const QString path = request.path;
    HttpResponse response;
    try {
        response = co_await route->handle(std::move(request));
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[HttpServer] Request handler failed: ") + QString::fromLatin1(method) + u' ' + path,
            std::current_exception());
        response = plainStatus(500);
    }
    body.release();
    place.release();
    if (connection)
        connection->finishHandler(id, std::move(response));
    else if (response.bodyStream)
        response.bodyStream->cancel(); // nobody will read it: its producer stops
}

void HttpConnection::finishHandler(quint64 id, HttpResponse response)
{
    // Requests held back behind this one are read once the answer is
    // written (writeAnswers()).
    --m_runningHandlers;
    countHandlers();
    answer(id, std::move(response));
}

void HttpConnection::answer(quint64 id, HttpResponse response)
{
    const auto exchange = std::find_if(
        m_exchanges.begin(), m_exchanges.end(), [id](const Exchange& candidate) { return candidate.id == id; });
    // A refusal may have answered the request already (its streamed body
    // broke off): the handler's answer goes nowhere then.
    const bool dropped = m_ended || exchange == m_exchanges.end() || exchange->answer;
    if (dropped || response.status < 200 || response.status > 599) {
        // A body stream nobody will read: its producer stops.
        if (response.bodyStream)
            response.bodyStream->cancel();
    }
    if (dropped)
        return;
    if (response.status < 200 || response.status > 599) {
        core::QbLogger::error(
            QStringLiteral("[HttpServer] Handler answered with status %1; sent 500 instead").arg(response.status));
        response = plainStatus(500);
    }
    exchange->closeAfter = !exchange->keepAlive || hasHeaderToken(response.header("connection"), "close");
    using Connection = HttpResponse::ConnectionHeader;
    using Framing = HttpResponse::Framing;
    const bool bodyAllowed = !exchange->headRequest && response.status != 204 && response.status != 304;
    if (response.bodyStream && bodyAllowed) {
        exchange->framing = response.bodyLength ? Framing::length
            : exchange->http10                  ? Framing::untilClose
                                                : Framing::chunked;
        if (exchange->framing == Framing::untilClose)
            exchange->closeAfter = true;
        exchange->remaining = response.bodyLength.value_or(0);
        exchange->stream = std::move(response.bodyStream);
        connect(exchange->stream.get(), &HttpBodyStream::readyRead, this, [this] {
            if (!m_exchanges.empty() && m_exchanges.front().headWritten)
                writeAnswers();
        });
    } else if (response.bodyStream) {
        response.bodyStream->cancel();
    }
    const Connection header
        = exchange->closeAfter ? Connection::close : (exchange->http10 ? Connection::keepAlive : Connection::none);
    if (exchange->stream) {
        exchange->answer = response.encodeStreamHead(header, exchange->framing);
    } else {
        exchange->answer = response.encodeHead(exchange->headRequest, header);
        exchange->body = response.sentBody(exchange->headRequest);
    }
    writeAnswers();
}

void HttpConnection::fail(HttpRequestParser::Failure failure)
{
    using Failure = HttpRequestParser::Failure;
    const int status = failure == Failure::headTooLarge ? 431
        : failure == Failure::bodyTooLarge              ? 413
        : failure == Failure::unsupportedVersion        ? 505
        : failure == Failure::unsupportedCoding         ? 501
                                                        : 400;
    m_bodyReservation.release();
    refuseAndClose(status);
}

void HttpConnection::onHeadTimeout()
{
    if (m_ended || m_input != Input::reading)
        return;
    refuseAndClose(408);
}

void HttpConnection::refuseAndClose(int status, const HttpHeaderList& headers)
{
    m_headTimer.stop();
    m_bodyTimer.stop();
    m_input = Input::discarding;
    consume(0);
    m_socket->skip(m_socket->bytesAvailable());

    // The request whose streamed body is being read has its handler running
    // already: the refusal is the answer to that request, in its place, and
    // the handler's own answer (to a body that broke off) is dropped.
    // Otherwise the refusal follows the answers to earlier requests.
    const auto upload = m_uploading ? std::find_if(m_exchanges.begin(), m_exchanges.end(),
                            [this](const Exchange& candidate) { return candidate.id == m_uploadId; })
                                    : m_exchanges.end();
    Exchange* refused = upload != m_exchanges.end() && !upload->answer ? &*upload : nullptr;
    if (!refused) {
        m_exchanges.emplace_back();
        refused = &m_exchanges.back();
        refused->id = m_nextId++;
    }
    refused->closeAfter = true;
    HttpResponse refusal = plainStatus(status);
    refusal.headers += headers;
    refused->answer = refusal.encode(false, HttpResponse::ConnectionHeader::close);
    // Claimed first: the handler may answer from inside the break-off.
    const QPointer<HttpConnection> self(this);
    endUpload(true);
    if (self)
        writeAnswers();
}

void HttpConnection::writeAnswers()
{
    if (m_writing)
        return;
    m_writing = true;
    const QPointer<HttpConnection> self(this);
    while (!m_ended && !m_exchanges.empty()) {
        Exchange& front = m_exchanges.front();
        if (front.upgrade) {
            HttpRequest request = std::move(*front.upgrade);
            std::shared_ptr<Route> route = std::move(front.upgradeRoute);
            m_exchanges.pop_front();
            m_writing = false;
            handOverSocket(std::move(request), std::move(route));
            return;
        }
        if (!front.answer)
            break;
        if (!front.headWritten) {
            writeThrough(*m_socket, *front.answer, front.body);
            front.headWritten = true;
        }
        m_awaitsAcknowledgement = true;
        if (front.stream && !writeStream(front))
            break;
        if (front.stream)
            front.stream->disconnect(this);
        const bool close = front.closeAfter;
        m_exchanges.pop_front();
        if (close) {
            m_writing = false;
            closeAfterWriting();
            return;
        }
    }
    // Out now rather than on the next turn of the event loop.
    if (!m_ended && m_socket->bytesToWrite() > 0)
        m_socket->flush();
    if (!self)
        return;
    m_writing = false;
    if (m_ended)
        return;
    noteState();
    // That flush may have emptied the socket's buffer while a streamed body
    // waits: no bytesWritten() would come for it.
    if (!m_exchanges.empty() && m_exchanges.front().stream && m_exchanges.front().headWritten
        && m_exchanges.front().stream->bytesAvailable() > 0 && m_socket->bytesToWrite() < streamWriteLimit)
        QMetaObject::invokeMethod(this, &HttpConnection::writeAnswers, Qt::QueuedConnection);
    restartIdleTimer();
    // Requests may wait unread behind a full queue.
    if (m_input == Input::reading && m_socket->bytesAvailable() > m_heldHeadBytes)
        QMetaObject::invokeMethod(this, &HttpConnection::readInput, Qt::QueuedConnection);
}

bool HttpConnection::writeStream(Exchange& exchange)
{
    using Framing = HttpResponse::Framing;
    HttpBodyStream& stream = *exchange.stream;
    while (true) {
        while (m_socket->bytesToWrite() < streamWriteLimit) {
            const QByteArray piece = stream.read(streamPiece);
            if (piece.isEmpty())
                break;
            if (exchange.framing == Framing::length) {
                if (piece.size() > exchange.remaining) {
                    core::QbLogger::error(QStringLiteral("[HttpServer] A streamed body ran past its length"));
                    abort();
                    return false;
                }
                exchange.remaining -= piece.size();
            }
            if (exchange.framing == Framing::chunked) {
                writeThrough(*m_socket, QByteArray::number(piece.size(), 16) + "\r\n");
                writeThrough(*m_socket, piece);
                writeThrough(*m_socket, "\r\n");
            } else {
                writeThrough(*m_socket, piece);
            }
        }
        // Handed to the system now; while it takes everything and more
        // waits, go on (no signal would come for an empty socket buffer).
        if (stream.bytesAvailable() == 0 || m_socket->bytesToWrite() == 0)
            break;
        const qint64 unsent = m_socket->bytesToWrite();
        m_socket->flush();
        if (m_ended)
            return false;
        if (m_socket->bytesToWrite() >= unsent)
            break; // the system's buffer is full: bytesWritten() comes later
    }
    if (stream.hasFailed() || (stream.atEnd() && exchange.framing == Framing::length && exchange.remaining != 0)) {
        // The client must not take a cut body for a whole one.
        abort();
        return false;
    }
    if (!stream.atEnd())
        return false;
    if (exchange.framing == Framing::chunked)
        writeThrough(*m_socket, "0\r\n\r\n");
    return true;
}

void HttpConnection::handOverSocket(HttpRequest request, std::shared_ptr<Route> route)
{
    m_ended = true;
    leaveLists();
    m_idleTimer.stop();
    m_headTimer.stop();
    m_bodyTimer.stop();
    QTcpSocket* socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->setReadBufferSize(0);
    m_settings.handOver(request, socket, std::move(route));
    deleteLater();
}

void HttpConnection::closeAfterWriting()
{
    m_ended = true;
    noteState();
    m_headTimer.stop();
    m_input = Input::discarding;
    // A handler that answered before the end of its streamed body gets no
    // more of it.
    endUpload(true);
    dropExchanges();
    // Sends what is written, then closes once the last byte is out; a client
    // that stops taking it is cut when the idle time passes without
    // progress.
    restartIdleTimer();
    m_socket->disconnectFromHost();
}

// Activity only notes the time; the timer is re-armed when it fires early.
// (Restarting a timer on every read and write costs more than the rest of a
// small request.)
void HttpConnection::restartIdleTimer()
{
    if (m_settings.limits.idleTimeoutMs <= 0 || !m_socket)
        return;
    m_lastActivity.start();
    if (!m_idleTimer.isActive())
        m_idleTimer.start(m_settings.limits.idleTimeoutMs);
}

void HttpConnection::onIdleTimeout()
{
    // Reading and writing both count as activity, also while an ending
    // connection sends its last answer.
    const qint64 quietFor = m_lastActivity.elapsed();
    if (quietFor < m_settings.limits.idleTimeoutMs) {
        m_idleTimer.start(int(m_settings.limits.idleTimeoutMs - quietFor));
        return;
    }
    const bool handlerRunning = std::any_of(
        m_exchanges.cbegin(), m_exchanges.cend(), [](const Exchange& exchange) { return !exchange.answer; });
    // A streamed body that waits for its producer, not for the client.
    const bool streamWaiting
        = !m_exchanges.empty() && m_exchanges.front().stream && m_socket && m_socket->bytesToWrite() == 0;
    if (!m_ended && (handlerRunning || streamWaiting || m_uploadWaits)) {
        // Waiting for an answer is not idleness.
        restartIdleTimer();
        return;
    }
    m_ended = true;
    leaveLists();
    dropExchanges();
    if (m_socket)
        m_socket->abort();
    deleteLater();
}

void HttpConnection::onDisconnected()
{
    m_ended = true;
    leaveLists();
    endUpload(true);
    dropExchanges();
    m_idleTimer.stop();
    m_headTimer.stop();
    m_bodyTimer.stop();
    deleteLater();
}

} // namespace corvane::net

#include "moc_http_connection.cpp"
