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
    m_pieces.push_back(data);
    m_buffered += data.size();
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
    m_buffered = 0;
    m_frontOffset = 0;
    Q_EMIT readyRead();
}

QByteArray HttpBodyStream::read(qsizetype maxBytes)
{
    if (m_pieces.empty() || maxBytes <= 0)
        return {};
    QByteArray& front = m_pieces.front();
    QByteArray piece;
    const qsizetype left = front.size() - m_frontOffset;
    if (m_frontOffset == 0 && left <= maxBytes) {
        piece = std::move(front);
        m_pieces.pop_front();
    } else if (left <= maxBytes) {
        piece = front.sliced(m_frontOffset);
        m_pieces.pop_front();
        m_frontOffset = 0;
    } else {
        piece = front.sliced(m_frontOffset, maxBytes);
        m_frontOffset += maxBytes;
    }
    m_buffered -= piece.size();
    if (m_wasFull && m_buffered <= m_capacity / 2) {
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
    m_buffered = 0;
    m_frontOffset = 0;
    if (!hasEnded())
        Q_EMIT cancelled();
}

} // namespace corvane::net

#include "moc_http_body_stream.cpp"
