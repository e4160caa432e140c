#pragma once

#include <QtGlobal>

#include <optional>

namespace corvane::net {

// The process's limit of open files: every connection of a server takes one.
class OpenFileLimit final {
public:
    OpenFileLimit() = delete;

    // Raises the soft limit as far as softLimitToAsk() says, and gives the
    // limit in force afterwards (0 when it cannot be read).
    static qint64 raise(qint64 ceiling = 65536);
    // The limit in force (0 when it cannot be read).
    static qint64 current();

    // The soft limit a raise asks for, given the limits in force (none:
    // unlimited): the hard limit, at most the ceiling and the most the
    // system takes as a soft limit (none: no such bound); none when the
    // soft limit is that high already.
    static std::optional<qint64> softLimitToAsk(
        std::optional<qint64> soft, std::optional<qint64> hard, qint64 ceiling, std::optional<qint64> systemMost);
};

} // namespace corvane::net
