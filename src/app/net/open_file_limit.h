#pragma once

#include <QtGlobal>

namespace corvane::net {

// The process's limit of open files: every connection of a server takes one.
class OpenFileLimit final {
public:
    OpenFileLimit() = delete;

    // Raises the soft limit to the hard limit, at most to the ceiling, and
    // gives the limit in force afterwards (0 when it cannot be read).
    static qint64 raise(qint64 ceiling = 65536);
    // The limit in force (0 when it cannot be read).
    static qint64 current();
};

} // namespace corvane::net
