/*
 * Keeps a body stream filled with 16 KiB pieces: each drained signal runs produce() until the
 * stream is full or cancelled.
 */
#include "endless_body.h"

namespace corvane::testing {

namespace {

const QByteArray& piece()
{
    static const QByteArray bytes(16 * 1024, 'e');
    return bytes;
}

} // namespace

EndlessBody::EndlessBody()
    : m_stream(net::HttpBodyStream::create(64 * 1024))
{
    connect(m_stream.get(), &net::HttpBodyStream::drained, this, &EndlessBody::produce);
    // The first fill is made directly, so the stream holds data before anything has been read from
    // it.
    produce();
}

net::HttpResponse EndlessBody::answer() const
{
    net::HttpResponse response;
    response.headers.append({ QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/octet-stream") });
    response.bodyStream = m_stream;
    return response;
}

void EndlessBody::produce()
{
    while (!m_stream->isFull() && !m_stream->isCancelled()) {
        m_stream->write(piece());
        m_written += piece().size();
    }
}

} // namespace corvane::testing

#include "moc_endless_body.cpp"
