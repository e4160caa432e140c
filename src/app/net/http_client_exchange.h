#pragma once

#include "http_client_connection.h"
#include "http_client_error.h"
#include "http_client_request.h"
#include "http_client_response.h"
#include "http_response_parser.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <optional>

namespace corvane::net {

class HttpClientPool;

// One request of HttpClient and its answer, streamed: headReceived() once
// the head is read, bodyReceived() for every piece of the body, then exactly
// one of finished() and failed(). A reader that cannot take more (a proxy
// whose browser reads slowly) calls pause(); the connection then stops
// reading and TCP holds the peer back, until resume(). Signals come from the
// event loop, never from inside a call on the exchange.
//
// Whoever starts the exchange owns it; it must outlive a waitForHead() or
// waitForEnd() that runs. Delete it (later, not from inside one of its
// signals) to drop the request; its connection is then cut.
class HttpClientExchange final : public QObject, private HttpClientConnection::Listener {
    Q_OBJECT
public:
    enum class State { waitingForHead, readingBody, finished, failed };

    ~HttpClientExchange() override;
    Q_DISABLE_COPY_MOVE(HttpClientExchange)

    State state() const { return m_state; }
    bool hasEnded() const { return m_state == State::finished || m_state == State::failed; }
    // Valid from headReceived() on.
    const HttpClientResponseHead& head() const { return m_head; }
    // Set once failed.
    const std::optional<HttpClientError>& error() const { return m_error; }

    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // Ends the exchange as failed (aborted); the connection is cut.
    void abort(const QString& reason);

    // Takes the body and the end of the answer without a signal connection
    // (one less to make and undo for every request): called where
    // bodyReceived() and ended() are emitted, just before them. One reader
    // at a time; it unsets itself before it goes away.
    class Reader {
    public:
        virtual void onBody(const QByteArray& chunk) = 0;
        virtual void onEnded() = 0;

    protected:
        ~Reader() = default;
    };
    void setReader(Reader* reader) { m_reader = reader; }

    // What co_await on waitForHead() or waitForEnd() waits with: no
    // coroutine frame or signal connection of its own. The coroutine resumes
    // from the event loop, never inside a call on the exchange. One
    // coroutine waits at a time.
    class Waiter {
    public:
        bool await_ready() const { return m_exchange->hasSettled(m_forEnd); }
        void await_suspend(std::coroutine_handle<> waiting);
        // Raises the HttpClientError of a failure.
        void await_resume() const;

    private:
        friend class HttpClientExchange;
        Waiter(HttpClientExchange* exchange, bool forEnd)
            : m_exchange(exchange)
            , m_forEnd(forEnd)
        {
        }
        HttpClientExchange* m_exchange;
        bool m_forEnd;
    };
    // Done when the head is read; raises the HttpClientError of a failure
    // before that.
    [[nodiscard]] Waiter waitForHead() { return Waiter(this, false); }
    // Done when the answer has ended; raises the failure.
    [[nodiscard]] Waiter waitForEnd() { return Waiter(this, true); }

Q_SIGNALS:
    void headReceived();
    void bodyReceived(const QByteArray& chunk);
    void finished();
    void failed();
    // Once, when the head is read or the exchange failed before it.
    void headSettled();
    // Once, after finished() or failed().
    void ended();

private:
    friend class HttpClient;
    HttpClientExchange(HttpClientPool* pool, HttpClientRequest request, QByteArray encoded, qsizetype maxHeadBytes);

    // What its connection's socket does.
    void onConnected() override { writeRequest(); }
    void onWritten() override { sendBody(); }
    void onReadable() override { readInput(); }
    void onPeerClosed() override;
    void onSocketError() override;
    void onDeadline() override;

    void begin();
    bool hasSettled(bool forEnd) const { return forEnd ? hasEnded() : m_state != State::waitingForHead; }
    // Where the head settled or the exchange ended.
    void noteSettled();
    void resumeWaiter();
    void openNewConnection();
    void attach(HttpClientConnection* connection);
    void detach();
    void writeRequest();
    // Sends what the request's body stream holds, as far as the socket takes
    // it; the chunked end once it has ended.
    void sendBody();
    void stopBody();
    void readInput();
    bool feed(QByteArrayView data);
    bool retryOnFreshConnection();
    void finish(bool reusable);
    // bodyReceived() and ended(), the reader first.
    void passBody(const QByteArray& chunk);
    void passEnd();
    void fail(HttpClientError::Kind kind, const QString& message);
    void restartBodyTimer();
    // Hands the nearest deadline to the connection, which watches it.
    void armDeadlineTimer();

    QPointer<HttpClientPool> m_pool;
    HttpClientRequest m_request;
    QByteArray m_encoded;
    HttpResponseParser m_parser;
    QPointer<HttpClientConnection> m_connection;
    // The head's and the body's deadlines.
    QDeadlineTimer m_headDeadline { QDeadlineTimer::Forever };
    QDeadlineTimer m_bodyDeadline { QDeadlineTimer::Forever };
    HttpClientResponseHead m_head;
    std::optional<HttpClientError> m_error;
    State m_state = State::waitingForHead;
    bool m_paused = false;
    bool m_reusedConnection = false;
    bool m_retried = false;
    bool m_reading = false; // inside readInput()
    bool m_bodySent = true; // the request's body went out whole
    qint64 m_bodyLeft = 0; // of a body held whole, or of a streamed one with a length
    Reader* m_reader = nullptr;
    std::coroutine_handle<> m_waiter;
    bool m_waitingForEnd = false;
    bool m_resumeQueued = false;
};

} // namespace corvane::net
