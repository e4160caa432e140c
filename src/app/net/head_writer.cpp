/*
 * Fills a preallocated buffer piece by piece, then hands it over cut to the bytes written.
 */
#include "head_writer.h"

#include <charconv>
#include <iterator>
#include <utility>

namespace corvane::net {

HeadWriter::HeadWriter(qsizetype expectedBytes)
    : m_out(expectedBytes, Qt::Uninitialized)
{
}

void HeadWriter::writeDecimal(qint64 number)
{
    char digits[24];
    const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), number);
    *this << QByteArrayView(digits, end.ptr - digits);
}

QByteArray HeadWriter::take()
{
    m_out.truncate(m_used);
    m_used = 0;
    return std::move(m_out);
}

void HeadWriter::grow(qsizetype bytes)
{
    // Adds half the present size as spare room: size 100, 90 used and a piece of 20 give 160.
    m_out.resize(m_used + bytes + m_out.size() / 2);
}

} // namespace corvane::net
