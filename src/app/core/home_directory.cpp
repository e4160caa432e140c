/*
 * Checks that HOME is set before reading it, so an unset variable reaches homeDirectoryFrom() as
 * none, not as empty text.
 */
#include "home_directory.h"

namespace corvane::core {

QString homeDirectory()
{
    if (!qEnvironmentVariableIsSet("HOME"))
        return homeDirectoryFrom(std::nullopt);
    return homeDirectoryFrom(qEnvironmentVariable("HOME"));
}

QString homeDirectoryFrom(const std::optional<QString>& home)
{
    return home.value_or(QStringLiteral("."));
}

} // namespace corvane::core
