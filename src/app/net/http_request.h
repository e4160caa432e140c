#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace corvane::net {

// One request as the HTTP server received it.
struct HttpRequest {
    QByteArray method; // "GET"
    QByteArray target; // raw request target, e.g. "/auth/callback?code=x&state=y"
    QString path; // percent-decoded path
    QUrlQuery query; // parsed query of the target
    QList<QPair<QByteArray, QByteArray>> headers; // as received, in order
    QByteArray body;
    QHostAddress peerAddress;
    quint16 peerPort = 0;

    // The value of the first header of that name (ignoring case); empty when
    // there is none.
    QByteArray header(QByteArrayView name) const;
};

} // namespace corvane::net
