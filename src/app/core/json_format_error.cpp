/*
 * Fills key and kind into the German message in one pass, so percent signs in the key survive.
 */
#include "json_format_error.h"

namespace corvane::core {

JsonFormatError JsonFormatError::wrongKind(const QString& key, const QString& expectedKind)
{
    return JsonFormatError(QStringLiteral("Unerwartetes Datenformat: \"%1\" muss %2 sein.").arg(key, expectedKind));
}

} // namespace corvane::core
