#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

class QJsonDocument;

namespace corvane::net {

// An answer of the HTTP server. The server frames it: it writes its own
// Content-Length (and Connection) header, so those set here are not sent as
// they stand (see encode()).
struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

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
    // can pass one on) and no body; 204 and 304 answers carry no body.
    QByteArray encode(bool headRequest, ConnectionHeader connection) const;
};

} // namespace corvane::net
