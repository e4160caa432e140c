#include "tunnel_http_response_text.h"

#include "tunnel_messages.h"

#include <algorithm>
#include <utility>

namespace corvane::remote {

namespace {

// The message's text ends with its body and "end"; an empty body is null.
constexpr QByteArrayView kEmptyBodyEnd = "null,\"end\":true}";
constexpr QByteArrayView kBodyEnd = "\",\"end\":true}";

qint64 base64Size(qint64 bytes)
{
    return (bytes + 2) / 3 * 4;
}

} // namespace

TunnelHttpResponseText::TunnelHttpResponseText(
    const QString& id, int status, const core::OrderedJsonObject& headers, net::ByteQueue body)
    : m_head(TunnelMessages::httpResponse(id, status, headers).toJson())
    , m_body(std::move(body))
{
    Q_ASSERT(m_head.endsWith(kEmptyBodyEnd));
    if (m_body.isEmpty())
        return;
    m_head.chop(kEmptyBodyEnd.size());
    m_head += '"';
    m_tail = kBodyEnd.toByteArray();
}

qint64 TunnelHttpResponseText::bytesLeft() const
{
    return m_head.size() + base64Size(m_carry.size() + m_body.size()) + m_tail.size();
}

QByteArray TunnelHttpResponseText::next(qsizetype maxBytes)
{
    QByteArray text = std::exchange(m_head, {});
    while ((text.size() < maxBytes || text.isEmpty()) && (!m_body.isEmpty() || !m_carry.isEmpty())) {
        // Base64 turns three bytes into four characters: a piece's last
        // one or two bytes wait for the next piece, unless it is the last.
        const qsizetype want = std::max<qsizetype>(3, (maxBytes - text.size()) / 4 * 3);
        QByteArray bytes = std::exchange(m_carry, {});
        while (bytes.size() < want && !m_body.isEmpty())
            bytes += m_body.take(want - bytes.size());
        const qsizetype whole = m_body.isEmpty() ? bytes.size() : bytes.size() / 3 * 3;
        text += QByteArray::fromRawData(bytes.constData(), whole).toBase64();
        m_carry = bytes.sliced(whole);
    }
    if (m_body.isEmpty() && m_carry.isEmpty())
        text += std::exchange(m_tail, {});
    return text;
}

} // namespace corvane::remote
