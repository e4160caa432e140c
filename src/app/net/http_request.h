#pragma once

#include "http_header_list.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <memory>
#include <optional>

namespace corvane::net {

class HttpBodyStream;

// One request as the HTTP server received it. Route on `target`, the raw
// request target: in `path` an encoded "/" (%2F) has become a separator and
// %00 a NUL, which must not decide where a request goes. `path` serves exact
// matches of fixed paths such as the sign-in callback.
struct HttpRequest {
    QByteArray method; // "GET"
    QByteArray target; // raw request target, e.g. "/auth/callback?code=x&state=y"
    QString path; // percent-decoded path of the target
    QUrlQuery query; // parsed query of the target
    HttpHeaderList headers; // as received, in order
    QByteArray body;
    // A body that streams in while the route answers (see
    // HttpRequestHandler::Route::streamsBody()), in place of `body`: it ends
    // with finish(), or fails when the client goes away or breaks it off.
    std::shared_ptr<HttpBodyStream> bodyStream;
    std::optional<qint64> bodyLength; // of a body stream, when declared
    QHostAddress peerAddress;
    quint16 peerPort = 0;
    // The server's connection that the answer goes to. It goes away
    // (QObject::destroyed()) once no answer can reach the client any more:
    // the client left, or the connection was cut. A handler that waits long
    // for its answer (the proxy) gives up then. Null in a request made by
    // hand.
    QPointer<QObject> connection;

    // The value of the first header of that name (ignoring case); empty when
    // there is none.
    QByteArray header(QByteArrayView name) const;
};

} // namespace corvane::net
