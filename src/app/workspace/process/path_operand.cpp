/*
 * Puts "--" before a path, as its own list entry or inside a shell line with the path quoted.
 */
#include "path_operand.h"

#include "core/shell_quote.h"

namespace corvane::workspace {

QStringList PathOperand::arguments(const QString& path)
{
    return { QStringLiteral("--"), path };
}

QString PathOperand::changeDirectoryCommand(const QString& path)
{
    return QStringLiteral("cd -- ") + core::shellQuote(path);
}

} // namespace corvane::workspace
