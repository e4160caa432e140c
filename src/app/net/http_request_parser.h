#pragma once

#include "header_piece_collector.h"
#include "http_request.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <http_parser.h>

namespace corvane::net {

// Incremental parser of the requests on one connection, on http-parser. It
// stops after the head and after the end of every request, so that the
// caller knows where each request lies in the stream (to hand a WebSocket
// upgrade over from its first byte, and to answer pipelined requests in
// order). Chunked bodies are decoded.
class HttpRequestParser final {
public:
    enum class Result {
        needMore, // every byte given was used; the request goes on
        headComplete, // the head is read; request() holds it
        messageComplete, // the request is complete; takeRequest()
        failed, // see failure(); the connection cannot go on
    };
    enum class Failure { none, malformed, headTooLarge, bodyTooLarge };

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
    Failure m_failure = Failure::none;
    HttpRequest m_request;
    HeaderPieceCollector m_headerPieces;
};

} // namespace corvane::net
