#include "http_request.h"

namespace corvane::net {

QByteArray HttpRequest::header(QByteArrayView name) const
{
    for (const auto& [headerName, value] : headers) {
        if (headerName.size() == name.size() && QByteArrayView(headerName).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace corvane::net
