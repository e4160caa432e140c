#pragma once

#include "core/app_exception.h"

#include <optional>

namespace corvane::session {

// The error of every backend call and of the sign-in flow: a message for the
// user, shown unchanged, and the HTTP status when the error comes from an
// answer.
class BackendRequestException : public core::AppException {
public:
    explicit BackendRequestException(QString message, std::optional<int> statusCode = std::nullopt);

    std::optional<int> statusCode() const { return m_statusCode; }

private:
    std::optional<int> m_statusCode;
};

} // namespace corvane::session
