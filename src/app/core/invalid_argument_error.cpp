/*
 * Formats both parts in one arg() call, so a "%1" inside either stays as it is.
 */
#include "invalid_argument_error.h"

namespace corvane::core {

InvalidArgumentError::InvalidArgumentError(const QString& name, const QString& message)
    : AppException(QStringLiteral("Invalid argument (%1): %2").arg(name, message))
{
}

} // namespace corvane::core
