#pragma once

#include <QByteArray>

#include <http_parser.h>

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

enum class ParserRun { ok, malformed, headTooLarge };

// Runs http-parser over the bytes; *consumed is the number it used. The
// callbacks pause it after a head and after a message, so that the caller
// sees where each lies; the pause is lifted for the next call.
inline ParserRun runHttpParser(
    http_parser& parser, const http_parser_settings& settings, const char* data, qsizetype length, qsizetype* consumed)
{
    *consumed = qsizetype(http_parser_execute(&parser, &settings, data, std::size_t(length)));
    const http_errno error = HTTP_PARSER_ERRNO(&parser);
    if (error == HPE_PAUSED)
        http_parser_pause(&parser, 0);
    else if (error != HPE_OK)
        return error == HPE_HEADER_OVERFLOW ? ParserRun::headTooLarge : ParserRun::malformed;
    return ParserRun::ok;
}

} // namespace corvane::net
