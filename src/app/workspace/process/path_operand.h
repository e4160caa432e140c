#pragma once

#include <QString>
#include <QStringList>

namespace corvane::workspace {

// A path handed to a program goes after "--", the end of its options: a
// folder whose name begins with "-" is never read as an option.
class PathOperand final {
public:
    PathOperand() = delete;

    // "--" and the path, for an argument list.
    static QStringList arguments(const QString& path);
    // "cd -- <path quoted for the shell>", for a shell command line.
    static QString changeDirectoryCommand(const QString& path);
};

} // namespace corvane::workspace
