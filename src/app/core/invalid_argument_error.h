#pragma once

#include "app_exception.h"

namespace corvane::core {

// A caller passed a value the operation cannot take; the text names the
// parameter: "Invalid argument (projectSlug): must not be empty".
class InvalidArgumentError : public AppException {
public:
    InvalidArgumentError(const QString& name, const QString& message);
};

} // namespace corvane::core
