#pragma once

#include "byte_queue.h"

#include <QByteArray>
#include <QObject>

#include <memory>

namespace corvane::net {

// A body that an answer of HttpServer sends while it is still coming in (a
// proxied answer). The producer writes pieces and then ends the body with
// finish() or fail(); the server's connection reads the pieces as fast as its
// client takes them.
//
// Back-pressure: once the bytes waiting unread reach the capacity, isFull()
// holds and the producer should stop; drained() says when it may go on.
// A client that goes away cancels the body (cancelled()); the producer
// should then stop for good.
//
// Both sides hold it through a shared pointer (create()). A signal's
// receiver may drop its pointer inside the signal: every member function
// sends its signal last. The consumer may cancel inside a write() (its
// client turned out to be gone while it was written to): a producer looks
// at isCancelled() after every write, and lets go of the stream only from
// the event loop.
class HttpBodyStream final : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<HttpBodyStream> create(qsizetype capacity = 256 * 1024);
    ~HttpBodyStream() override;
    Q_DISABLE_COPY_MOVE(HttpBodyStream)

    // Producer side. Writes after the end or a cancel are dropped.
    void write(const QByteArray& data);
    void finish();
    // The body cannot be completed: the client's connection is cut, so that
    // it sees an incomplete answer rather than a short one.
    void fail();
    bool isFull() const { return m_pieces.size() >= m_capacity; }
    bool isCancelled() const { return m_cancelled; }

    // Consumer side. Up to maxBytes of what waits (one written piece at most);
    // empty when nothing waits.
    QByteArray read(qsizetype maxBytes);
    qsizetype bytesAvailable() const { return m_pieces.size(); }
    // Finished, and everything read.
    bool atEnd() const { return m_finished && m_pieces.isEmpty(); }
    bool hasFailed() const { return m_failed; }
    bool hasEnded() const { return m_finished || m_failed; }
    void cancel();

Q_SIGNALS:
    // For the consumer: bytes arrived, or the body ended.
    void readyRead();
    // For the producer: the body was full and is read down to half.
    void drained();
    void cancelled();

private:
    explicit HttpBodyStream(qsizetype capacity);

    ByteQueue m_pieces;
    qsizetype m_capacity;
    bool m_wasFull = false;
    bool m_finished = false;
    bool m_failed = false;
    bool m_cancelled = false;
};

} // namespace corvane::net
