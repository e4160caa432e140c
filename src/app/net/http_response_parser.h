#pragma once

#include "header_piece_collector.h"
#include "http_client_response.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <http_parser.h>

namespace corvane::net {

// Incremental parser of the answers on one client connection, on http-parser.
// It stops after the head and after the end of every answer; body bytes
// collect between two calls (takeBody()). Interim answers (1xx) are skipped;
// chunked bodies are decoded; a body that runs to the end of the connection
// ends with finish().
class HttpResponseParser final {
public:
    enum class Result {
        needMore, // every byte given was used; the answer goes on
        headComplete, // the head is read; head() holds it
        messageComplete, // the answer is complete
        failed, // see failure()
    };
    enum class Failure { none, malformed, headTooLarge, upgrade };

    explicit HttpResponseParser(qsizetype maxHeadBytes);
    Q_DISABLE_COPY_MOVE(HttpResponseParser)

    // Before each answer: whether it answers a HEAD request (no body).
    void expectAnswer(bool headRequest);

    // Parses from the start of data; *consumed is the number of bytes used.
    Result parse(QByteArrayView data, qsizetype* consumed);
    // The connection ended: completes a body that runs to its end.
    Result finish();

    Failure failure() const { return m_failure; }
    const HttpClientResponseHead& head() const { return m_head; }
    // Body bytes parsed since the last call.
    QByteArray takeBody();
    // Valid from headComplete on: whether the connection may carry another
    // request after this answer.
    bool keepAlive() const { return m_keepAlive; }
    // No byte of an answer has been seen yet.
    bool isIdle() const { return !m_started; }

private:
    static int onMessageBegin(http_parser* parser);
    static int onStatus(http_parser* parser, const char* at, size_t length);
    static int onHeaderField(http_parser* parser, const char* at, size_t length);
    static int onHeaderValue(http_parser* parser, const char* at, size_t length);
    static int onHeadersComplete(http_parser* parser);
    static int onBody(http_parser* parser, const char* at, size_t length);
    static int onMessageComplete(http_parser* parser);
    static const http_parser_settings& settings();

    Result run(const char* data, qsizetype length, qsizetype* consumed);

    http_parser m_parser;
    qsizetype m_maxHeadBytes;
    qsizetype m_headBytes = 0;
    bool m_headRequest = false;
    bool m_started = false;
    bool m_inHead = true;
    bool m_interim = false; // the answer being read is a 1xx
    bool m_headDone = false;
    bool m_messageDone = false;
    bool m_keepAlive = false;
    Failure m_failure = Failure::none;
    HttpClientResponseHead m_head;
    HeaderPieceCollector m_headerPieces;
    QByteArray m_body;
};

} // namespace corvane::net
