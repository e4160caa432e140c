/*
 * Turns the bytes of one connection into requests, one step per parse() call, by driving
 * http-parser through static callbacks that find their object in the parser's data pointer. The
 * callbacks gather the target, headers and body in m_request; headersComplete() then checks the
 * head and settles framing, limits and whether the body streams. Both the end of a head and the
 * end of a message pause http-parser, so parse() returns there and the caller can act before
 * further bytes are read. A failure sticks: later calls return it without consuming anything.
 */
#include "http_request_parser.h"

#include "header_tokens.h"
#include "header_validation.h"
#include "parser_piece.h"

#include <QUrl>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <utility>

namespace corvane::net {

namespace {

// Relies on the pointer the constructor stored, so the HttpRequestParser must stay at one address
// while it parses.
HttpRequestParser* requestParserOf(http_parser* parser)
{
    return static_cast<HttpRequestParser*>(parser->data);
}

// Only chunked is a transfer coding spoken here: a body in another coding
// (gzip under the chunks) cannot be passed on as it is meant. Chunked
// applies once at most.
HttpRequestParser::Failure transferCodingFailure(const HttpHeaderList& headers)
{
    int chunked = 0;
    bool other = false;
    for (const auto& [name, value] : headers) {
        if (!isHeaderNamed(name, "transfer-encoding"))
            continue;
        forEachHeaderToken(value, [&](QByteArrayView coding) {
            if (coding.compare("chunked", Qt::CaseInsensitive) == 0)
                ++chunked;
            else
                other = true;
            return true;
        });
    }
    using Failure = HttpRequestParser::Failure;
    // Another coding outweighs a repeated chunked: "gzip, chunked" gives unsupportedCoding,
    // "chunked, chunked" counts two and gives malformed, and a single "chunked", or no such
    // header, gives none.
    return other ? Failure::unsupportedCoding : chunked > 1 ? Failure::malformed : Failure::none;
}

// The view points into url, which must outlive it; it is null when the target lacks the field. For
// "/a%20b?x=1" the path is 6 bytes at offset 0 and the query 3 bytes at offset 7.
QByteArrayView urlField(const QByteArray& url, const http_parser_url& parts, http_parser_url_fields field)
{
    if (!(parts.field_set & (1 << field)))
        return {};
    return QByteArrayView(url).sliced(parts.field_data[field].off, parts.field_data[field].len);
}

} // namespace

HttpRequestParser::HttpRequestParser(qsizetype maxHeaderBytes, qsizetype maxBodyBytes)
    : m_maxHeaderBytes(std::max<qsizetype>(maxHeaderBytes, 1))
    , m_maxBodyBytes(std::max<qsizetype>(maxBodyBytes, 0))
{
    // http_parser_init() clears the parser but preserves data, so setting it first is enough.
    m_parser.data = this;
    http_parser_init(&m_parser, HTTP_REQUEST);
}

const http_parser_settings& HttpRequestParser::settings()
{
    // Built once and shared by the parsers: it holds no state of any of them, only callbacks that
    // look up their object.
    static const http_parser_settings value = [] {
        http_parser_settings s;
        http_parser_settings_init(&s);
        s.on_message_begin = &HttpRequestParser::onMessageBegin;
        s.on_url = &HttpRequestParser::onUrl;
        s.on_header_field = &HttpRequestParser::onHeaderField;
        s.on_header_value = &HttpRequestParser::onHeaderValue;
        s.on_headers_complete = &HttpRequestParser::onHeadersComplete;
        s.on_body = &HttpRequestParser::onBody;
        s.on_message_complete = &HttpRequestParser::onMessageComplete;
        return s;
    }();
    return value;
}

HttpRequestParser::Result HttpRequestParser::parse(QByteArrayView data, qsizetype* consumed)
{
    *consumed = 0;
    if (m_failure != Failure::none)
        return Result::failed;
    if (data.isEmpty()) // a zero length would tell http-parser that the stream ended
        return Result::needMore;

    // Inside a head, at most one byte past the limit: a head that has not
    // ended by then is too long.
    qsizetype length = data.size();
    // With a limit of 100 and 60 bytes counted, at most 41 more are parsed. If the head is still
    // open after them, the count is 101 and the call fails below. The count never exceeds the
    // limit between successful calls, so the length stays at least 1.
    if (m_inHead)
        length = std::min(length, m_maxHeaderBytes + 1 - m_headBytes);

    // Noted before the run, because the callbacks change m_inHead when a head or message ends.
    const bool headBytes = m_inHead;
    m_headDone = false;
    m_messageDone = false;
    const ParserRun run = runHttpParser(m_parser, settings(), data.data(), length, consumed);
    if (run != ParserRun::ok) {
        // A callback that refuses the request sets m_failure before it returns -1; that more exact
        // reason is kept.
        if (m_failure == Failure::none)
            m_failure = run == ParserRun::headTooLarge ? Failure::headTooLarge : Failure::malformed;
        return Result::failed;
    }
    // The parser stops right after a head, so what it used of a call that
    // began inside one is head.
    if (headBytes && holdsFoldedLine(data.first(*consumed))) {
        m_failure = Failure::malformed;
        return Result::failed;
    }
    if (m_headDone || m_messageDone)
        m_afterLineFeed = false; // the next head starts afresh

    if (m_messageDone)
        return Result::messageComplete;
    if (m_headDone)
        return Result::headComplete;
    if (m_inHead) {
        m_headBytes += *consumed;
        if (m_headBytes > m_maxHeaderBytes) {
            m_failure = Failure::headTooLarge;
            return Result::failed;
        }
    }
    return Result::needMore;
}

// A body read whole is collected in m_request, so such a request is complete only after
// messageComplete. A streamed one may be taken at headComplete, since its body goes to m_streamed.
HttpRequest HttpRequestParser::takeRequest()
{
    return std::exchange(m_request, HttpRequest {});
}

QByteArray HttpRequestParser::takeStreamedBody()
{
    return std::exchange(m_streamed, QByteArray {});
}

// A line that begins with a space or tab continues the one before it. m_afterLineFeed carries over
// between calls, so "A: b\r\n" in one call and " c" in the next are still recognised.
bool HttpRequestParser::holdsFoldedLine(QByteArrayView head)
{
    for (const char c : head) {
        if (m_afterLineFeed && (c == ' ' || c == '\t'))
            return true;
        m_afterLineFeed = c == '\n';
    }
    return false;
}

// Drops whatever was not taken of the message before, streamed bytes included.
int HttpRequestParser::onMessageBegin(http_parser* parser)
{
    HttpRequestParser* p = requestParserOf(parser);
    p->m_request = {};
    p->m_headerPieces.reset();
    p->m_streaming = false;
    p->m_streamed.clear();
    return 0;
}

// May run several times for one target when the head arrives in pieces, hence the append.
int HttpRequestParser::onUrl(http_parser* parser, const char* at, size_t length)
{
    appendParserPiece(requestParserOf(parser)->m_request.target, at, length);
    return 0;
}

int HttpRequestParser::onHeaderField(http_parser* parser, const char* at, size_t length)
{
    HttpRequestParser* p = requestParserOf(parser);
    p->m_headerPieces.addNamePiece(p->m_request.headers, at, length);
    return 0;
}

int HttpRequestParser::onHeaderValue(http_parser* parser, const char* at, size_t length)
{
    requestParserOf(parser)->m_headerPieces.addValuePiece(at, length);
    return 0;
}

int HttpRequestParser::onHeadersComplete(http_parser* parser)
{
    return requestParserOf(parser)->headersComplete();
}

int HttpRequestParser::headersComplete()
{
    m_headerPieces.finishHead(m_request.headers);
    // A lenient reading takes "Name : value" for a header "Name "; a proxy
    // behind it might read "Name". Refused, like any name that is no token.
    for (const auto& header : std::as_const(m_request.headers)) {
        if (!isHttpToken(header.first)) {
            m_failure = Failure::malformed;
            return -1;
        }
    }
    // Lets only HTTP/1.0 and HTTP/1.1 pass.
    if (m_parser.http_major != 1 || m_parser.http_minor > 1) {
        m_failure = Failure::unsupportedVersion;
        return -1;
    }
    if (const Failure coding = transferCodingFailure(m_request.headers); coding != Failure::none) {
        m_failure = coding;
        return -1;
    }

    const auto method = static_cast<http_method>(m_parser.method);
    // http-parser's names are static: no copy made for every request.
    const char* const name = http_method_str(method);
    m_request.method = QByteArray::fromRawData(name, qsizetype(std::strlen(name)));

    // A CONNECT target is host:port rather than a path, which http-parser must be told to accept
    // it.
    http_parser_url parts;
    http_parser_url_init(&parts);
    if (http_parser_parse_url(
            m_request.target.constData(), size_t(m_request.target.size()), method == HTTP_CONNECT, &parts)
        != 0) {
        m_failure = Failure::malformed;
        return -1;
    }
    const QByteArrayView path = urlField(m_request.target, parts, UF_PATH);
    m_request.path = path.contains('%') ? QUrl::fromPercentEncoding(path.toByteArray()) : QString::fromUtf8(path);
    if (const QByteArrayView query = urlField(m_request.target, parts, UF_QUERY); !query.isEmpty())
        m_request.query.setQuery(QString::fromUtf8(query));

    m_keepAlive = http_should_keep_alive(&m_parser) != 0;
    m_http10 = m_parser.http_major == 1 && m_parser.http_minor == 0;
    // http-parser also sets its upgrade flag for CONNECT and for other protocols, so the method
    // and the token are tested too.
    m_webSocketUpgrade
        = m_parser.upgrade && method == HTTP_GET && hasHeaderToken(m_request.header("upgrade"), "websocket");
    m_expectsContinue
        = !m_http10 && QByteArrayView(m_request.header("expect")).compare("100-continue", Qt::CaseInsensitive) == 0;

    const bool chunked = m_parser.flags & F_CHUNKED;
    // ULLONG_MAX is http-parser's mark for an absent Content-Length.
    const bool lengthGiven = !chunked && m_parser.content_length != ULLONG_MAX;
    // Lengths are signed 64-bit counts everywhere after this (and a
    // proxied upload passes its length on): a larger one is malformed.
    if (lengthGiven && m_parser.content_length > quint64(std::numeric_limits<qint64>::max())) {
        m_failure = Failure::malformed;
        return -1;
    }
    m_declaredLength = lengthGiven ? std::optional<qint64>(qint64(m_parser.content_length)) : std::nullopt;
    m_expectsBody = chunked || (lengthGiven && m_parser.content_length > 0);
    // Asked for a request without a body as well; folding the call into the next line's condition
    // would skip it there.
    const bool streamWanted = m_streamDecision && m_streamDecision(m_request);
    m_streaming = m_expectsBody && streamWanted;
    // Refuses a declared length before any of the body is read; a chunked body has none and is
    // measured in onBody() instead.
    if (!m_streaming && lengthGiven && m_parser.content_length > quint64(m_maxBodyBytes)) {
        m_failure = Failure::bodyTooLarge;
        return -1;
    }

    m_inHead = false;
    m_headDone = true;
    http_parser_pause(&m_parser, 1);
    return 0;
}

int HttpRequestParser::onBody(http_parser* parser, const char* at, size_t length)
{
    HttpRequestParser* p = requestParserOf(parser);
    if (p->m_streaming) {
        appendParserPiece(p->m_streamed, at, length);
        return 0;
    }
    // Checked before appending, so the held body never passes the limit: with a limit of 10 and 8
    // bytes held, a piece of 3 fails and the 8 stay as they are.
    if (p->m_request.body.size() + qsizetype(length) > p->m_maxBodyBytes) {
        p->m_failure = Failure::bodyTooLarge;
        return -1;
    }
    appendParserPiece(p->m_request.body, at, length);
    return 0;
}

int HttpRequestParser::onMessageComplete(http_parser* parser)
{
    HttpRequestParser* p = requestParserOf(parser);
    p->m_inHead = true;
    p->m_headBytes = 0;
    p->m_messageDone = true;
    // Without the pause, a pipelined request in the same data would start at once, and
    // onMessageBegin() would clear this one before the caller could take it.
    http_parser_pause(parser, 1);
    return 0;
}

} // namespace corvane::net
