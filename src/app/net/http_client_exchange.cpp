#include "http_client_exchange.h"

#include "http_body_stream.h"
#include "http_client_pool.h"
#include "low_delay_connect.h"
#include "socket_write.h"

#include "core/queued_calls.h"

#include <QTcpSocket>
#include <QVarLengthArray>

#include <algorithm>

namespace corvane::net {

namespace {

// The socket is read in pieces of this size, so that a pause takes effect
// between two of them.
constexpr qint64 kReadPieceBytes = 64 * 1024;
// A request body is handed to the socket while it holds less than this
// unsent: a streamed one in pieces of at most kReadPieceBytes, one held
// whole in pieces of at most this (never copied into the socket whole).
constexpr qint64 kUploadWriteLimit = 256 * 1024;

// Room for a piece of input: a small answer stays on the stack.
using ReadBuffer = QVarLengthArray<char, 16 * 1024>;

// The next piece of the socket's input, copied into the buffer (valid until
// its next use). Not QIODevice::read(qint64): that hands over the socket's
// whole buffer block, so the socket allocates a new one for the next read,
// a large allocation and free for every answer.
QByteArrayView readPiece(QTcpSocket& socket, ReadBuffer& buffer)
{
    buffer.resize(std::min(kReadPieceBytes, socket.bytesAvailable()));
    const qint64 read = socket.read(buffer.data(), buffer.size());
    return QByteArrayView(buffer.constData(), std::max<qint64>(read, 0));
}

QString timeText(std::chrono::milliseconds time)
{
    if (time.count() % 1000 == 0)
        return QStringLiteral("%1 s").arg(time.count() / 1000);
    return QStringLiteral("%1 ms").arg(time.count());
}

} // namespace

HttpClientExchange::HttpClientExchange(
    HttpClientPool* pool, HttpClientRequest request, QByteArray encoded, qsizetype maxHeadBytes)
    : m_pool(pool)
    , m_request(std::move(request))
    , m_encoded(std::move(encoded))
    , m_parser(maxHeadBytes)
{
}

HttpClientExchange::~HttpClientExchange()
{
    if (m_pool)
        m_pool->leave(this);
    stopBody();
    if (m_connection) {
        detach();
    }
}

void HttpClientExchange::begin()
{
    m_parser.expectAnswer(m_request.method == "HEAD");
    if (m_request.headTimeout.count() > 0)
        m_headDeadline.setRemainingTime(m_request.headTimeout);
    HttpClientConnection* idle = m_pool ? m_pool->takeIdleConnection(m_request.host, m_request.port) : nullptr;
    if (idle) {
        m_reusedConnection = true;
        attach(idle);
        writeRequest();
    } else {
        openNewConnection();
    }
}

void HttpClientExchange::openNewConnection()
{
    m_reusedConnection = false;
    // The client keeps its connections; without it (gone meanwhile) the
    // exchange does.
    HttpClientConnection* connection = m_pool ? m_pool->newConnection(m_request.host, m_request.port)
                                              : new HttpClientConnection(m_request.host, m_request.port, this);
    attach(connection);
    connectWithLowDelay(*connection->socket(), m_request.host, m_request.port);
}

void HttpClientExchange::attach(HttpClientConnection* connection)
{
    m_connection = connection;
    connection->setExchange(this);
    armDeadlineTimer();
}

void HttpClientExchange::detach()
{
    if (!m_connection)
        return;
    m_connection->setExchange(nullptr);
    m_connection->discard();
    m_connection = nullptr;
}

void HttpClientExchange::writeRequest()
{
    if (!m_connection || hasEnded())
        return;
    // A small body goes with the head, in one system call.
    if (!m_request.bodyStream && m_request.body.size() <= kReadPieceBytes) {
        writeThrough(*m_connection->socket(), m_encoded, m_request.body);
        return;
    }
    writeThrough(*m_connection->socket(), m_encoded);
    m_bodySent = false;
    m_bodyLeft = m_request.bodyStream ? m_request.bodyLength.value_or(0) : m_request.body.size();
    if (m_request.bodyStream)
        connect(m_request.bodyStream.get(), &HttpBodyStream::readyRead, this, &HttpClientExchange::sendBody);
    sendBody();
}

void HttpClientExchange::sendBody()
{
    if (m_bodySent || !m_connection || hasEnded())
        return;
    QTcpSocket* socket = m_connection->socket();
    if (!m_request.bodyStream) {
        // The rest of a body held whole, as the socket takes it.
        while (m_bodyLeft > 0 && socket->bytesToWrite() < kUploadWriteLimit) {
            const qint64 piece = std::min(m_bodyLeft, kUploadWriteLimit);
            writeThrough(*socket, QByteArrayView(m_request.body).sliced(m_request.body.size() - m_bodyLeft, piece));
            m_bodyLeft -= piece;
        }
        m_bodySent = m_bodyLeft == 0;
        return;
    }
    HttpBodyStream* stream = m_request.bodyStream.get();
    const bool chunked = !m_request.bodyLength;
    while (socket->bytesToWrite() < kUploadWriteLimit) {
        const QByteArray piece = stream->read(kReadPieceBytes);
        if (piece.isEmpty())
            break;
        if (chunked) {
            socket->write(QByteArray::number(piece.size(), 16) + "\r\n");
            socket->write(piece);
            socket->write("\r\n");
        } else if (piece.size() > m_bodyLeft) {
            fail(HttpClientError::Kind::invalidRequest, QStringLiteral("The request body ran past its length."));
            return;
        } else {
            m_bodyLeft -= piece.size();
            socket->write(piece);
        }
    }
    if (stream->hasFailed() || (stream->atEnd() && !chunked && m_bodyLeft != 0)) {
        fail(HttpClientError::Kind::aborted, QStringLiteral("The request body broke off."));
        return;
    }
    if (!stream->atEnd())
        return;
    if (chunked)
        socket->write("0\r\n\r\n");
    m_bodySent = true;
    stream->disconnect(this);
}

// The exchange ended: a body stream not sent whole is cancelled, so that its
// producer stops.
void HttpClientExchange::stopBody()
{
    if (!m_request.bodyStream)
        return;
    m_request.bodyStream->disconnect(this);
    if (!m_bodySent)
        m_request.bodyStream->cancel();
}

void HttpClientExchange::pause()
{
    if (hasEnded() || m_paused)
        return;
    m_paused = true; // the reader is slow, not the peer: no body deadline
}

void HttpClientExchange::resume()
{
    if (hasEnded() || !m_paused)
        return;
    m_paused = false;
    if (m_state == State::readingBody)
        restartBodyTimer();
    // What waits in the socket is read from the event loop, not inside this
    // call.
    QMetaObject::invokeMethod(this, &HttpClientExchange::readInput, Qt::QueuedConnection);
}

void HttpClientExchange::abort(const QString& reason)
{
    fail(HttpClientError::Kind::aborted, reason);
}

void HttpClientExchange::readInput()
{
    if (!m_connection || hasEnded() || m_reading)
        return;
    QTcpSocket* socket = m_connection->socket();
    m_reading = true;
    const QPointer<HttpClientExchange> self(this);
    ReadBuffer buffer;
    while (self && !hasEnded() && !m_paused && socket->bytesAvailable() > 0) {
        if (!feed(readPiece(*socket, buffer)))
            break;
    }
    if (self)
        m_reading = false;
}

// Parses one piece of input and passes on what it holds. False when the
// exchange ended (or went away) on the way.
bool HttpClientExchange::feed(QByteArrayView data)
{
    const QPointer<HttpClientExchange> self(this);
    while (!data.isEmpty()) {
        qsizetype used = 0;
        const HttpResponseParser::Result result = m_parser.parse(data, &used);
        data = data.sliced(used);

        if (QByteArray body = m_parser.takeBody(); !body.isEmpty()) {
            restartBodyTimer();
            passBody(body);
            if (!self || hasEnded())
                return false;
        }
        switch (result) {
        case HttpResponseParser::Result::needMore:
            break;
        case HttpResponseParser::Result::headComplete:
            m_headDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
            m_head = m_parser.head();
            m_state = State::readingBody;
            restartBodyTimer();
            Q_EMIT headReceived();
            if (!self || hasEnded())
                return false;
            Q_EMIT headSettled();
            if (!self || hasEnded())
                return false;
            noteSettled();
            break;
        case HttpResponseParser::Result::messageComplete:
            // Bytes after the answer were not asked for: the connection
            // cannot be trusted with another request.
            finish(m_parser.keepAlive() && data.isEmpty());
            return false;
        case HttpResponseParser::Result::failed:
            fail(HttpClientError::Kind::malformedAnswer,
                m_parser.failure() == HttpResponseParser::Failure::headTooLarge
                    ? QStringLiteral("The answer's head is too large.")
                    : m_parser.failure() == HttpResponseParser::Failure::upgrade
                    ? QStringLiteral("The peer switched protocols unasked.")
                    : QStringLiteral("The answer is not valid HTTP."));
            return false;
        }
    }
    return true;
}

void HttpClientExchange::onPeerClosed()
{
    if (!m_connection || hasEnded())
        return;
    // What the peer sent before it closed is read now, paused or not.
    const QPointer<HttpClientExchange> self(this);
    QTcpSocket* socket = m_connection->socket();
    ReadBuffer buffer;
    while (self && !hasEnded() && socket->bytesAvailable() > 0) {
        if (!feed(readPiece(*socket, buffer)))
            return;
    }
    if (!self || hasEnded())
        return;
    if (m_parser.isIdle() && retryOnFreshConnection())
        return;
    if (m_state == State::readingBody) {
        const HttpResponseParser::Result result = m_parser.finish();
        if (QByteArray body = m_parser.takeBody(); !body.isEmpty()) {
            passBody(body);
            if (!self || hasEnded())
                return;
        }
        if (result == HttpResponseParser::Result::messageComplete) {
            finish(false);
            return;
        }
    }
    fail(HttpClientError::Kind::connectionClosed, QStringLiteral("The connection closed before the answer ended."));
}

void HttpClientExchange::onSocketError()
{
    if (!m_connection || hasEnded())
        return;
    QTcpSocket* socket = m_connection->socket();
    if (socket->error() == QAbstractSocket::RemoteHostClosedError) {
        onPeerClosed();
        return;
    }
    if (m_parser.isIdle() && retryOnFreshConnection())
        return;
    const bool connected = m_reusedConnection || socket->state() == QAbstractSocket::ConnectedState;
    fail(connected ? HttpClientError::Kind::connectionClosed : HttpClientError::Kind::connectFailed,
        socket->errorString());
}

// A kept-alive connection that the peer closed just as this request went out
// says nothing about the request: an idempotent one is sent once more on a
// new connection.
bool HttpClientExchange::retryOnFreshConnection()
{
    if (!m_reusedConnection || m_retried || !m_request.isIdempotent())
        return false;
    m_retried = true;
    detach();
    openNewConnection();
    return true;
}

void HttpClientExchange::finish(bool reusable)
{
    if (hasEnded())
        return;
    // An answer that came before the whole body went out leaves the
    // connection in the middle of a request.
    reusable = reusable && m_bodySent;
    stopBody();
    if (m_connection) {
        HttpClientConnection* connection = m_connection;
        connection->setExchange(nullptr);
        m_connection = nullptr;
        connection->markUsed();
        if (reusable && m_pool)
            m_pool->returnConnection(connection);
        else
            connection->discard();
    }
    m_state = State::finished;
    const QPointer<HttpClientExchange> self(this);
    Q_EMIT finished();
    if (self)
        passEnd();
    if (self)
        noteSettled();
}

void HttpClientExchange::fail(HttpClientError::Kind kind, const QString& message)
{
    if (hasEnded())
        return;
    stopBody();
    detach();
    const bool beforeHead = m_state == State::waitingForHead;
    m_state = State::failed;
    m_error = HttpClientError(kind, message);
    const QPointer<HttpClientExchange> self(this);
    if (beforeHead)
        Q_EMIT headSettled();
    if (self)
        Q_EMIT failed();
    if (self)
        passEnd();
    if (self)
        noteSettled();
}

void HttpClientExchange::passBody(const QByteArray& chunk)
{
    if (m_reader) {
        const QPointer<HttpClientExchange> self(this);
        m_reader->onBody(chunk);
        if (!self)
            return;
    }
    Q_EMIT bodyReceived(chunk);
}

void HttpClientExchange::passEnd()
{
    if (m_reader) {
        const QPointer<HttpClientExchange> self(this);
        m_reader->onEnded();
        if (!self)
            return;
    }
    Q_EMIT ended();
}

// Progress only moves the deadline; the connection's timer checks it when
// it fires. (Restarting a timer for every piece of a body costs more than
// reading a small one.)
void HttpClientExchange::restartBodyTimer()
{
    if (m_state != State::readingBody || m_paused || m_request.bodyIdleTimeout.count() <= 0)
        return;
    m_bodyDeadline.setRemainingTime(m_request.bodyIdleTimeout);
    armDeadlineTimer();
}

void HttpClientExchange::armDeadlineTimer()
{
    if (!m_connection)
        return;
    const bool bodyCounts = m_state == State::readingBody && !m_paused;
    m_connection->setExchangeDeadline(bodyCounts && m_bodyDeadline < m_headDeadline ? m_bodyDeadline : m_headDeadline);
}

void HttpClientExchange::onDeadline()
{
    if (hasEnded())
        return;
    if (m_headDeadline.hasExpired()) {
        fail(HttpClientError::Kind::timedOut,
            QStringLiteral("No answer within %1.").arg(timeText(m_request.headTimeout)));
        return;
    }
    if (m_state == State::readingBody && !m_paused && m_bodyDeadline.hasExpired()) {
        fail(HttpClientError::Kind::timedOut,
            QStringLiteral("The answer stalled for %1.").arg(timeText(m_request.bodyIdleTimeout)));
        return;
    }
    armDeadlineTimer();
}

// The waiting coroutine resumes from the event loop, not inside the socket
// event or the call that settled the exchange.
void HttpClientExchange::noteSettled()
{
    if (!m_waiter || !hasSettled(m_waitingForEnd) || m_resumeQueued)
        return;
    m_resumeQueued = true;
    core::QueuedCalls::post(this, [this] { resumeWaiter(); });
}

void HttpClientExchange::resumeWaiter()
{
    m_resumeQueued = false;
    if (m_waiter && hasSettled(m_waitingForEnd))
        std::exchange(m_waiter, {}).resume(); // may delete this exchange
}

void HttpClientExchange::Waiter::await_suspend(std::coroutine_handle<> waiting)
{
    m_exchange->m_waiter = waiting;
    m_exchange->m_waitingForEnd = m_forEnd;
}

void HttpClientExchange::Waiter::await_resume() const
{
    if (m_exchange->m_state == State::failed)
        throw *m_exchange->m_error;
}

} // namespace corvane::net

#include "moc_http_client_exchange.cpp"
