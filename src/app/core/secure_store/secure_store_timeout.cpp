/*
 * Fixes one user message for all timeouts; callers supply only the detail.
 */
#include "secure_store_timeout.h"

#include <utility>

namespace corvane::core {

SecureStoreTimeout::SecureStoreTimeout(QString detail)
    : SecureStoreException(QStringLiteral("Der sichere Schlüsselbund antwortet nicht."), std::move(detail))
{
}

} // namespace corvane::core
