/*
 * Builds the German error text from the member's key and expected kind, and keeps the key.
 */
#include "json_format_exception.h"

namespace corvane::workspace {

// The two-argument arg() fills both places in one pass, so a "%2" inside the key stays as it is.
JsonFormatException::JsonFormatException(const QString& key, const QString& expectedKind)
    : core::AppException(QStringLiteral("Unerwartetes Datenformat: \"%1\" muss %2 sein.").arg(key, expectedKind))
    , m_key(key)
{
}

} // namespace corvane::workspace
