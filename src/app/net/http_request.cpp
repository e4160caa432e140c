/*
 * Looks up a request header by name through findHeader(), ignoring case.
 */
#include "http_request.h"

namespace corvane::net {

QByteArray HttpRequest::header(QByteArrayView name) const
{
    return findHeader(headers, name);
}

} // namespace corvane::net
