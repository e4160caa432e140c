/*
 * Builds the message with one arg() call, so a "%2" inside the program's name is not replaced.
 */
#include "process_start_error.h"

namespace corvane::workspace {

ProcessStartError::ProcessStartError(const QString& program, const QString& reason)
    : core::AppException(QStringLiteral("%1 konnte nicht gestartet werden: %2").arg(program, reason))
{
}

} // namespace corvane::workspace
