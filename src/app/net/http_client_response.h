#pragma once

#include "byte_queue.h"
#include "http_header_list.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

namespace corvane::net {

// The head of an answer that HttpClient received.
struct HttpClientResponseHead {
    int status = 0;
    QByteArray reason;
    HttpHeaderList headers; // as received, in order

    // The value of the first header of that name (ignoring case); empty when
    // there is none.
    QByteArray header(QByteArrayView name) const;
    // Every value of that name, in order.
    QList<QByteArray> headerValues(QByteArrayView name) const;
};

// A whole answer, its body read to the end.
struct HttpClientResponse {
    HttpClientResponseHead head;
    QByteArray body;
};

// The same with the body in the pieces it was read in (never put together
// in one block).
struct HttpClientPiecewiseResponse {
    HttpClientResponseHead head;
    ByteQueue body;
};

} // namespace corvane::net
