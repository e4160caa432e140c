/*
 * Keeps byte pieces in a deque and their remaining total in m_size. take() serves the front piece
 * only, and m_frontOffset marks how much of it is gone.
 */
#include "byte_queue.h"

namespace corvane::net {

void ByteQueue::append(QByteArray piece)
{
    // An empty piece would make take() return nothing while later bytes still wait.
    if (piece.isEmpty())
        return;
    m_size += piece.size();
    m_pieces.push_back(std::move(piece));
}

QByteArray ByteQueue::take(qsizetype maxBytes)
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
        // A 10-byte piece taken with maxBytes 4 gives 4, 4 and then 2 bytes, the last through the
        // branch above.
        piece = front.sliced(m_frontOffset, maxBytes);
        m_frontOffset += maxBytes;
    }
    m_size -= piece.size();
    return piece;
}

QByteArray ByteQueue::takeAll()
{
    if (m_pieces.size() == 1)
        return take(m_size);
    QByteArray all;
    all.reserve(m_size);
    // m_size covers at least the rest of the front piece, so each round removes one piece.
    while (!m_pieces.empty())
        all += take(m_size);
    return all;
}

void ByteQueue::clear()
{
    m_pieces.clear();
    m_frontOffset = 0;
    m_size = 0;
}

} // namespace corvane::net
