/*
 * Queues written pieces for a slower reader and signals each side when it can go on. Once the body
 * has ended or is cancelled, writes are dropped, but what was queued before finish() can still be
 * read.
 */
#include "http_body_stream.h"

#include <algorithm>

namespace corvane::net {

std::shared_ptr<HttpBodyStream> HttpBodyStream::create(qsizetype capacity)
{
    return std::shared_ptr<HttpBodyStream>(new HttpBodyStream(capacity));
}

HttpBodyStream::HttpBodyStream(qsizetype capacity)
    : m_capacity(std::max<qsizetype>(capacity, 1))
{
}

HttpBodyStream::~HttpBodyStream() = default;

void HttpBodyStream::write(const QByteArray& data)
{
    if (hasEnded() || m_cancelled || data.isEmpty())
        return;
    m_pieces.append(data);
    if (isFull())
        m_wasFull = true;
    Q_EMIT readyRead();
}

void HttpBodyStream::finish()
{
    if (hasEnded() || m_cancelled)
        return;
    m_finished = true;
    Q_EMIT readyRead();
}

void HttpBodyStream::fail()
{
    if (hasEnded() || m_cancelled)
        return;
    m_failed = true;
    m_pieces.clear();
    Q_EMIT readyRead();
}

QByteArray HttpBodyStream::read(qsizetype maxBytes)
{
    if (m_pieces.isEmpty() || maxBytes <= 0)
        return {};
    QByteArray piece = m_pieces.take(maxBytes);
    // The flag makes drained() fire once per filling: with a capacity of 100, reaching 100 sets it
    // and reading down to 50 signals.
    if (m_wasFull && m_pieces.size() <= m_capacity / 2) {
        m_wasFull = false;
        Q_EMIT drained();
    }
    return piece;
}

void HttpBodyStream::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_pieces.clear();
    // An ended body has no producer left to stop.
    if (!hasEnded())
        Q_EMIT cancelled();
}

} // namespace corvane::net

#include "moc_http_body_stream.cpp"
