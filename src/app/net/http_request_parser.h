#pragma once

#include "header_piece_collector.h"
#include "http_request.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <functional>
#include <optional>

#include <http_parser.h>

namespace corvane::net {

// Incremental parser of the requests on one connection, on http-parser. It
// stops after the head and after the end of every request, so that the
// caller knows where each request lies in the stream (to hand a WebSocket
// upgrade over from its first byte, and to answer pipelined requests in
// order). Chunked bodies are decoded; their trailer fields are read and
// dropped. It is strict where a lenient reading could make two parties read
// one request differently: a header name must be a token (no blank before
// the colon), an obsolete folded header line is refused, a Content-Length
// must fit a signed 64-bit count, chunked is the only transfer coding (once),
// and only HTTP/1.0 and HTTP/1.1 are spoken.
class HttpRequestParser final {
public:
    enum class Result {
        needMore, // every byte given was used; the request goes on
        headComplete, // the head is read; request() holds it
        messageComplete, // the request is complete; takeRequest()
        failed, // see failure(); the connection cannot go on
    };
    enum class Failure {
        none,
        malformed,
        headTooLarge,
        bodyTooLarge,
        unsupportedVersion,
        unsupportedCoding, // a transfer coding other than chunked
    };

    HttpRequestParser(qsizetype maxHeaderBytes, qsizetype maxBodyBytes);
    Q_DISABLE_COPY_MOVE(HttpRequestParser)

    // Parses from the start of data; *consumed is the number of bytes used.
    Result parse(QByteArrayView data, qsizetype* consumed);

    // True between requests and inside a head.
    bool inHead() const { return m_inHead; }
    Failure failure() const { return m_failure; }

    // The request so far (after headComplete: everything but the body).
    const HttpRequest& request() const { return m_request; }
    HttpRequest takeRequest();

    // Valid from headComplete on.
    bool keepAlive() const { return m_keepAlive; }
    bool isHttp10() const { return m_http10; }
    bool isWebSocketUpgrade() const { return m_webSocketUpgrade; }
    bool expectsContinue() const { return m_expectsContinue; }
    // A body follows the head (a declared length above 0, or chunks).
    bool expectsBody() const { return m_expectsBody; }
    // The declared Content-Length; none for a chunked body.
    std::optional<qint64> declaredBodyLength() const { return m_declaredLength; }

    // Decides for each head whether its body is handed out piece by piece
    // (takeStreamedBody()) instead of being collected in the request; no
    // body limit applies to a streamed body. Asked once for every head that
    // is read whole, with a body or without one.
    using StreamDecision = std::function<bool(const HttpRequest& head)>;
    void setBodyStreaming(StreamDecision decision) { m_streamDecision = std::move(decision); }
    // Valid from headComplete on.
    bool isStreamingBody() const { return m_streaming; }
    // Body bytes parsed since the last call, while streaming.
    QByteArray takeStreamedBody();
    // Bytes of the body collected in the request so far.
    qsizetype bufferedBodyBytes() const { return m_request.body.size(); }

private:
    static int onMessageBegin(http_parser* parser);
    static int onUrl(http_parser* parser, const char* at, size_t length);
    static int onHeaderField(http_parser* parser, const char* at, size_t length);
    static int onHeaderValue(http_parser* parser, const char* at, size_t length);
    static int onHeadersComplete(http_parser* parser);
    static int onBody(http_parser* parser, const char* at, size_t length);
    static int onMessageComplete(http_parser* parser);
    static const http_parser_settings& settings();

    int headersComplete();
    // Whether the head bytes hold an obsolete folded line (a line break
    // followed by a blank); remembers a line break at the end.
    bool holdsFoldedLine(QByteArrayView head);

    http_parser m_parser;
    qsizetype m_maxHeaderBytes;
    qsizetype m_maxBodyBytes;
    qsizetype m_headBytes = 0;
    bool m_inHead = true;
    bool m_headDone = false;
    bool m_messageDone = false;
    bool m_keepAlive = true;
    bool m_http10 = false;
    bool m_webSocketUpgrade = false;
    bool m_expectsContinue = false;
    bool m_expectsBody = false;
    bool m_streaming = false;
    bool m_afterLineFeed = false;
    std::optional<qint64> m_declaredLength;
    QByteArray m_streamed;
    StreamDecision m_streamDecision;
    Failure m_failure = Failure::none;
    HttpRequest m_request;
    HeaderPieceCollector m_headerPieces;
};

} // namespace corvane::net
