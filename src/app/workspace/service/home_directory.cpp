/*
 * Reads HOME at each call; when set but empty, the result is empty.
 */
#include "home_directory.h"

namespace corvane::workspace {

QString homeDirectory()
{
    if (!qEnvironmentVariableIsSet("HOME"))
        return QStringLiteral(".");
    return qEnvironmentVariable("HOME");
}

} // namespace corvane::workspace
