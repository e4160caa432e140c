/*
 * Stores the message as UTF-8, which message() decodes again.
 */
#include "http_client_error.h"

namespace corvane::net {

HttpClientError::HttpClientError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
{
}

} // namespace corvane::net
