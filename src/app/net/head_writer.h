#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>

namespace corvane::net {

// Writes the small pieces of an HTTP head into one buffer with plain copies
// (a QByteArray append checks and grows for every piece, and a head has
// dozens). The buffer gets the expected size at once and grows further when
// a piece does not fit.
class HeadWriter {
public:
    explicit HeadWriter(qsizetype expectedBytes);

    HeadWriter& operator<<(QByteArrayView text)
    {
        if (!text.isEmpty())
            std::memcpy(room(text.size()), text.data(), size_t(text.size()));
        return *this;
    }
    HeadWriter& operator<<(char c)
    {
        *room(1) = c;
        return *this;
    }
    // The number in decimal.
    void writeDecimal(qint64 number);
    // What was written; the writer is done.
    QByteArray take();

private:
    char* room(qsizetype bytes)
    {
        if (m_out.size() - m_used < bytes)
            grow(bytes);
        char* at = m_out.data() + m_used;
        m_used += bytes;
        return at;
    }
    void grow(qsizetype bytes);

    QByteArray m_out;
    qsizetype m_used = 0;
};

} // namespace corvane::net
