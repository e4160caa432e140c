/*
 * Words the error for an editor command past its limit; the cast drops fractions of a second, so
 * 2500 ms reads "2s".
 */
#include "editor_command_timeout.h"

namespace corvane::workspace {

EditorCommandTimeout::EditorCommandTimeout(std::chrono::milliseconds timeout)
    : core::AppException(QStringLiteral("Editor-Kommando hat das Zeitlimit von %1s überschritten.")
                             .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()))
{
}

} // namespace corvane::workspace
