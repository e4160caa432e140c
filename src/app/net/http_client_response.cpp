#include "http_client_response.h"

namespace corvane::net {

QByteArray HttpClientResponseHead::header(QByteArrayView name) const
{
    for (const auto& [headerName, value] : headers) {
        if (headerName.size() == name.size() && QByteArrayView(headerName).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QList<QByteArray> HttpClientResponseHead::headerValues(QByteArrayView name) const
{
    QList<QByteArray> values;
    for (const auto& [headerName, value] : headers) {
        if (headerName.size() == name.size() && QByteArrayView(headerName).compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

} // namespace corvane::net
