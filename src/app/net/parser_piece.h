#pragma once

#include <QByteArray>

#include <cstddef>

namespace corvane::net {

// Adds a piece that http-parser hands over to what was collected. The first
// piece is copied as it stands (an append to an empty array goes through
// the general insert and reserves room to grow); most heads and small
// bodies come in one piece.
inline void appendParserPiece(QByteArray& collected, const char* at, std::size_t length)
{
    if (collected.isEmpty())
        collected = QByteArray(at, qsizetype(length));
    else
        collected.append(at, qsizetype(length));
}

} // namespace corvane::net
