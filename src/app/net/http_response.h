#pragma once

#include "http_header_list.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

class QJsonDocument;

namespace corvane::net {

class HeadWriter;
class HttpBodyStream;

// An answer of the HTTP server. The server frames it: it writes its own
// Content-Length (and Connection) header, so those set here are not sent as
// they stand (see encode()).
//
// An answer whose body is still coming in carries it as a bodyStream (in
// place of body): the server sends the head at once and the body as it
// comes, with bodyLength as its Content-Length when that is known, else
// chunked (to an HTTP/1.0 client: until the connection closes). A body
// stream that fails, or gives another number of bytes than bodyLength, cuts
// the connection.
struct HttpResponse {
    int status = 200;
    HttpHeaderList headers;
    QByteArray body;
    std::shared_ptr<HttpBodyStream> bodyStream;
    std::optional<qint64> bodyLength; // of a body stream

    static HttpResponse text(int status, const QString& body, QByteArray contentType = "text/plain; charset=utf-8");
    static HttpResponse html(int status, const QString& body);
    static HttpResponse json(int status, const QJsonDocument& body);

    // The value of the first header of that name (ignoring case); empty when
    // there is none.
    QByteArray header(QByteArrayView name) const;

    enum class ConnectionHeader { none, keepAlive, close };

    // The answer as it goes on the wire: status line, the headers (without
    // Content-Length, Transfer-Encoding, Connection and any header whose name
    // or value would break the framing), Content-Length, the given Connection
    // header, then the body. The answer to a HEAD request carries the length
    // of the body it would have (a Content-Length set here wins, so a proxy
    // can pass one on; a body stream without bodyLength announces none) and
    // no body; 204 and 304 answers carry no body.
    QByteArray encode(bool headRequest, ConnectionHeader connection) const;
    // encode() in two parts, so that a large body is not copied: the head,
    // then sentBody() (empty where no body goes out).
    QByteArray encodeHead(bool headRequest, ConnectionHeader connection) const;
    QByteArray sentBody(bool headRequest) const;

    enum class Framing { length, chunked, untilClose };
    // The head of an answer with a body stream, framed as given (length:
    // bodyLength).
    QByteArray encodeStreamHead(ConnectionHeader connection, Framing framing) const;

private:
    qsizetype headSize() const;
    void writeStatusAndHeaders(HeadWriter& out) const;
    static void writeConnection(HeadWriter& out, ConnectionHeader connection);
};

} // namespace corvane::net
