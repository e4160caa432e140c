#pragma once

#include "core/app_exception.h"

#include <chrono>

namespace corvane::remote {

// A code-server command in a container that did not end within its limit.
class CodeServerDockerTimeout : public core::AppException {
public:
    explicit CodeServerDockerTimeout(std::chrono::milliseconds timeout);

    std::chrono::milliseconds timeout() const { return m_timeout; }

private:
    std::chrono::milliseconds m_timeout;
};

} // namespace corvane::remote
