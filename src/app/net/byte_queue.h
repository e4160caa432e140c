#pragma once

#include <QByteArray>

#include <deque>

namespace corvane::net {

// Bytes in the pieces they came in: appended at the back, taken from the
// front. A piece taken whole is handed over without a copy, so a body that
// passes through in pieces is never put together in one block.
class ByteQueue final {
public:
    // An empty piece is dropped.
    void append(QByteArray piece);
    // Up to maxBytes from the front, from one piece at most; empty when
    // nothing waits.
    QByteArray take(qsizetype maxBytes);
    // Everything, as one array (no copy when it is one piece).
    QByteArray takeAll();
    void clear();

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

private:
    std::deque<QByteArray> m_pieces;
    qsizetype m_frontOffset = 0; // bytes of the first piece already taken
    qsizetype m_size = 0;
};

} // namespace corvane::net
