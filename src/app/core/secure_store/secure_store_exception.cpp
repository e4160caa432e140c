/*
 * Passes the user's message to the base class and keeps the detail.
 */
#include "secure_store_exception.h"

#include <utility>

namespace corvane::core {

SecureStoreException::SecureStoreException(QString message, QString detail)
    : AppException(std::move(message))
    , m_detail(std::move(detail))
{
}

} // namespace corvane::core
