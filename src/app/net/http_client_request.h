#pragma once

#include "http_header_list.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::net {

class HttpBodyStream;

// One request of HttpClient. The client frames it: it writes Host (unless
// given here), Content-Length, and decides on keep-alive itself, so
// "content-length", "transfer-encoding", "connection" and "keep-alive" given
// here are left out. Headers go out in the given order, each as one line.
struct HttpClientRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 80;
    // In origin form: "/path?query", already percent-encoded.
    QByteArray target = QByteArrayLiteral("/");
    HttpHeaderList headers;
    QByteArray body;
    // A body that is still coming in (an upload passed on), in place of
    // `body`: sent as the peer takes it, with bodyLength as its
    // Content-Length when known, else chunked. A stream that fails cuts the
    // connection; the request is never sent twice.
    std::shared_ptr<HttpBodyStream> bodyStream;
    std::optional<qint64> bodyLength;
    // Time from the start until the head of the answer is read; 0: none.
    std::chrono::milliseconds headTimeout { 0 };
    // Longest pause between two pieces of the body while it is read (not
    // while the reader has paused it); 0: none.
    std::chrono::milliseconds bodyIdleTimeout { 0 };

    // The head's bytes on the wire (the body follows them). Raises
    // HttpClientError (invalidRequest) for a method that is no token, a
    // target that is not in origin form, and a header name or value that
    // would break the head (CR, LF, NUL).
    QByteArray encodeHead() const;
    // Whether sending the request twice does what sending it once does.
    bool isIdempotent() const;
};

} // namespace corvane::net
