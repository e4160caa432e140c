/*
 * Feeds the bytes of a client connection to http-parser and reports each answer in steps. parse()
 * and finish() both go through run(), where the static callbacks find their object through the
 * parser's data pointer, fill the head and body, and set the flags that run() turns into a Result.
 * The callbacks pause http-parser after a head and after a message, so a caller passes the unused
 * bytes in again. expectAnswer() has to come before each answer's bytes, and a failure is final
 * for the object.
 */
#include "http_response_parser.h"

#include "parser_piece.h"

#include <algorithm>
#include <utility>

namespace corvane::net {

namespace {

HttpResponseParser* responseParserOf(http_parser* parser)
{
    return static_cast<HttpResponseParser*>(parser->data);
}

} // namespace

// A limit of at least 1 keeps the arithmetic in parse() above zero. http_parser_init() preserves
// the data pointer, so it may be set first.
HttpResponseParser::HttpResponseParser(qsizetype maxHeadBytes)
    : m_maxHeadBytes(std::max<qsizetype>(maxHeadBytes, 1))
{
    m_parser.data = this;
    http_parser_init(&m_parser, HTTP_RESPONSE);
}

// Built once and shared by all parsers. The init call clears every callback, so those not assigned
// here stay null and are skipped.
const http_parser_settings& HttpResponseParser::settings()
{
    static const http_parser_settings value = [] {
        http_parser_settings s;
        http_parser_settings_init(&s);
        s.on_message_begin = &HttpResponseParser::onMessageBegin;
        s.on_status = &HttpResponseParser::onStatus;
        s.on_header_field = &HttpResponseParser::onHeaderField;
        s.on_header_value = &HttpResponseParser::onHeaderValue;
        s.on_headers_complete = &HttpResponseParser::onHeadersComplete;
        s.on_body = &HttpResponseParser::onBody;
        s.on_message_complete = &HttpResponseParser::onMessageComplete;
        return s;
    }();
    return value;
}

void HttpResponseParser::expectAnswer(bool headRequest)
{
    // onHeadersComplete() reads this flag, so a change after the head has been read comes too late
    // for that answer.
    m_headRequest = headRequest;
    m_started = false;
}

HttpResponseParser::Result HttpResponseParser::parse(QByteArrayView data, qsizetype* consumed)
{
    *consumed = 0;
    if (m_failure != Failure::none)
        return Result::failed;
    if (data.isEmpty()) // a zero length would tell http-parser that the stream ended
        return Result::needMore;
    m_started = true;

    // Inside a head, at most one byte past the limit: a head that has not
    // ended by then is too long.
    qsizetype length = data.size();
    // With a limit of 100 and 90 bytes counted, 50 new bytes are cut to 11. If the head still goes
    // on after them, the count is 101 and the answer fails.
    if (m_inHead)
        length = std::min(length, m_maxHeadBytes + 1 - m_headBytes);
    const Result result = run(data.data(), length, consumed);
    // Only needMore counts: after messageComplete m_inHead is true again, and the bytes just used
    // would be charged to the next head.
    if (result == Result::needMore && m_inHead) {
        m_headBytes += *consumed;
        if (m_headBytes > m_maxHeadBytes) {
            m_failure = Failure::headTooLarge;
            return Result::failed;
        }
    }
    return result;
}

HttpResponseParser::Result HttpResponseParser::finish()
{
    if (m_failure != Failure::none)
        return Result::failed;
    qsizetype consumed = 0;
    // A length of zero tells http-parser that the stream ended, which completes a body without a
    // declared end. Anything else is a failure, including a connection that ends before an answer
    // began.
    const Result result = run(nullptr, 0, &consumed);
    if (result != Result::messageComplete && m_failure == Failure::none)
        m_failure = Failure::malformed; // the answer stopped half-way
    return m_failure == Failure::none ? result : Result::failed;
}

HttpResponseParser::Result HttpResponseParser::run(const char* data, qsizetype length, qsizetype* consumed)
{
    m_headDone = false;
    m_messageDone = false;
    const ParserRun run = runHttpParser(m_parser, settings(), data, length, consumed);
    if (run != ParserRun::ok) {
        // A callback may have recorded a more exact reason already, as onHeadersComplete() does
        // for a 101, and that one is kept.
        if (m_failure == Failure::none)
            m_failure = run == ParserRun::headTooLarge ? Failure::headTooLarge : Failure::malformed;
        return Result::failed;
    }

    if (m_messageDone)
        return Result::messageComplete;
    if (m_headDone)
        return Result::headComplete;
    return Result::needMore;
}

QByteArray HttpResponseParser::takeBody()
{
    // No limit applies to the collected bytes, and onMessageBegin() does not clear them: what is
    // not taken stays in front of the next answer's body.
    return std::exchange(m_body, QByteArray {});
}

int HttpResponseParser::onMessageBegin(http_parser* parser)
{
    HttpResponseParser* p = responseParserOf(parser);
    // Also runs for the answer after an interim one, so the headers of a 103 do not mix with those
    // of the real answer.
    p->m_head = {};
    p->m_headerPieces.reset();
    p->m_inHead = true;
    return 0;
}

int HttpResponseParser::onStatus(http_parser* parser, const char* at, size_t length)
{
    // http-parser may deliver the phrase in several pieces when it is split between two reads,
    // hence appending.
    appendParserPiece(responseParserOf(parser)->m_head.reason, at, length);
    return 0;
}

int HttpResponseParser::onHeaderField(http_parser* parser, const char* at, size_t length)
{
    HttpResponseParser* p = responseParserOf(parser);
    p->m_headerPieces.addNamePiece(p->m_head.headers, at, length);
    return 0;
}

int HttpResponseParser::onHeaderValue(http_parser* parser, const char* at, size_t length)
{
    responseParserOf(parser)->m_headerPieces.addValuePiece(at, length);
    return 0;
}

int HttpResponseParser::onHeadersComplete(http_parser* parser)
{
    HttpResponseParser* p = responseParserOf(parser);
    p->m_headerPieces.finishHead(p->m_head.headers);
    p->m_head.status = int(parser->status_code);
    if (parser->status_code == 101) { // this client asks for no protocol switch
        p->m_failure = Failure::upgrade;
        return -1;
    }
    p->m_inHead = false;
    p->m_headBytes = 0;
    // An interim answer (100 Continue, 103 Early Hints) has no body; the
    // real answer follows on the same connection.
    p->m_interim = parser->status_code >= 100 && parser->status_code < 200;
    // Returning before the pause and m_headDone lets the same run() go on into the next head, so
    // the caller never sees the interim answer.
    if (p->m_interim)
        return 0;
    p->m_keepAlive = http_should_keep_alive(parser) != 0;
    p->m_headDone = true;
    http_parser_pause(parser, 1);
    // 1: no body follows (the answer to a HEAD request).
    return p->m_headRequest ? 1 : 0;
}

int HttpResponseParser::onBody(http_parser* parser, const char* at, size_t length)
{
    appendParserPiece(responseParserOf(parser)->m_body, at, length);
    return 0;
}

int HttpResponseParser::onMessageComplete(http_parser* parser)
{
    HttpResponseParser* p = responseParserOf(parser);
    if (p->m_interim) {
        p->m_interim = false;
        return 0;
    }
    p->m_messageDone = true;
    // Set here, not just in onMessageBegin(), because parse() applies the head limit before the
    // next answer's first byte reaches http-parser.
    p->m_inHead = true;
    p->m_headBytes = 0;
    // After a message complete http-parser looks at the next answer's bytes.
    http_parser_pause(parser, 1);
    return 0;
}

} // namespace corvane::net
