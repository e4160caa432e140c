/*
 * Hands the message to the base exception and keeps the optional HTTP status beside it.
 */
#include "backend_request_exception.h"

#include <utility>

namespace corvane::session {

BackendRequestException::BackendRequestException(QString message, std::optional<int> statusCode)
    : core::AppException(std::move(message))
    , m_statusCode(statusCode)
{
}

} // namespace corvane::session
