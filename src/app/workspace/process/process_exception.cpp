/*
 * Hands the message to the base exception and keeps program, arguments and exit status beside it
 * for the catcher.
 */
#include "process_exception.h"

#include <utility>

namespace corvane::workspace {

ProcessException::ProcessException(QString executable, QStringList arguments, QString message, int exitCode)
    : core::AppException(std::move(message))
    , m_executable(std::move(executable))
    , m_arguments(std::move(arguments))
    , m_exitCode(exitCode)
{
}

} // namespace corvane::workspace
