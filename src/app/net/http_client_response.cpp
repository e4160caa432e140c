/*
 * Looks up the headers of a received answer by name, either the first match or all of them in
 * order.
 */
#include "http_client_response.h"

namespace corvane::net {

QByteArray HttpClientResponseHead::header(QByteArrayView name) const
{
    return findHeader(headers, name);
}

QList<QByteArray> HttpClientResponseHead::headerValues(QByteArrayView name) const
{
    QList<QByteArray> values;
    for (const auto& [headerName, value] : headers) {
        if (isHeaderNamed(headerName, name))
            values.append(value);
    }
    return values;
}

} // namespace corvane::net
