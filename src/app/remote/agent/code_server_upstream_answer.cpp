/*
 * Takes the body of an HTTP exchange as its reader and hands it on whole or as a stream. Chunks
 * gather in m_pending until readWhole() and takeBody() collect them, or stream() moves them into a
 * body stream that later chunks enter directly. Pausing and resuming the exchange bounds what is
 * held in memory. After stream() the object deletes itself once the exchange ends or the stream is
 * cancelled.
 */
#include "code_server_upstream_answer.h"

#include <QCoroSignal>

namespace corvane::remote {

CodeServerUpstreamAnswer::CodeServerUpstreamAnswer(
    std::unique_ptr<net::HttpClientExchange> exchange, qsizetype streamBufferBytes)
    : m_exchange(std::move(exchange))
    , m_streamBufferBytes(streamBufferBytes)
{
    m_exchange->setReader(this);
}

CodeServerUpstreamAnswer::~CodeServerUpstreamAnswer()
{
    // The reader goes first, so the exchange cannot call into a half-destroyed object. An
    // unfinished stream is failed so its receiver does not wait for more.
    m_exchange->setReader(nullptr);
    if (m_stream) {
        m_stream->disconnect(this);
        m_stream->fail();
    }
}

void CodeServerUpstreamAnswer::onBody(const QByteArray& chunk)
{
    if (m_stream) {
        // The write goes on to the browser's connection, which may find the
        // browser gone and cancel the stream before the write returns.
        m_stream->write(chunk);
        if (!m_stream->isCancelled() && m_stream->isFull())
            m_exchange->pause();
        return;
    }
    m_pending.append(chunk);
    if (m_collectLimit > 0) {
        // Exactly the limit is still accepted; one byte more wakes readWhole() early.
        if (m_pending.size() > m_collectLimit) {
            m_exchange->pause();
            Q_EMIT settled();
        }
    } else if (m_pending.size() >= m_streamBufferBytes) {
        m_exchange->pause();
    }
}

void CodeServerUpstreamAnswer::onEnded()
{
    m_failed = m_exchange->state() == net::HttpClientExchange::State::failed;
    m_complete = !m_failed;
    if (m_stream) {
        if (m_complete)
            m_stream->finish();
        else
            m_stream->fail();
        selfDeleteWhenDone();
        return;
    }
    Q_EMIT settled();
}

QCoro::Task<bool> CodeServerUpstreamAnswer::readWhole(qsizetype maxBytes)
{
    // After the end no further settled() would come, so waiting then would never return.
    if (!m_exchange->hasEnded() && m_pending.size() <= maxBytes) {
        m_collectLimit = maxBytes;
        m_exchange->resume();
        co_await qCoro(this, &CodeServerUpstreamAnswer::settled);
        m_collectLimit = 0;
    }
    if (m_failed)
        throw *m_exchange->error();
    // False means the limit was passed before the end; the bytes read stay in m_pending for
    // stream().
    co_return m_complete;
}

QByteArray CodeServerUpstreamAnswer::takeBody()
{
    return m_pending.takeAll();
}

void CodeServerUpstreamAnswer::dropForGoneBrowser()
{
    m_exchange->abort(QStringLiteral("The browser went away."));
}

std::shared_ptr<net::HttpBodyStream> CodeServerUpstreamAnswer::stream()
{
    m_stream = net::HttpBodyStream::create(m_streamBufferBytes);
    // Earlier bytes must enter the stream before the exchange resumes, or the body would arrive
    // out of order.
    while (!m_pending.isEmpty())
        m_stream->write(m_pending.take(m_pending.size()));

    connect(m_stream.get(), &net::HttpBodyStream::drained, this, [this] { m_exchange->resume(); });
    connect(m_stream.get(), &net::HttpBodyStream::cancelled, this, [this] {
        // Without a reader, the abort cannot come back as onEnded().
        m_exchange->setReader(nullptr);
        dropForGoneBrowser();
        selfDeleteWhenDone();
    });

    std::shared_ptr<net::HttpBodyStream> stream = m_stream;
    if (m_exchange->hasEnded()) {
        // The end came before there was a stream, so it is replayed to close this one.
        onEnded();
    } else if (!m_stream->isFull()) {
        m_exchange->resume();
    }
    return stream;
}

// The stream is let go with this object, from the event loop: this may run
// inside a call on the stream (a write of onBody()), whose caller still uses
// it afterwards.
void CodeServerUpstreamAnswer::selfDeleteWhenDone()
{
    if (m_stream)
        m_stream->disconnect(this);
    deleteLater();
}

} // namespace corvane::remote

#include "moc_code_server_upstream_answer.cpp"
