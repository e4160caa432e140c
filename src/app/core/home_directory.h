#pragma once

#include <QString>

#include <optional>

namespace corvane::core {

// The user's home folder, by one rule everywhere: the value of HOME when it
// is set (an empty value stays empty), "." when it is not set.
QString homeDirectory();
// The same rule for a HOME value read elsewhere, such as the environment of
// a child process (none: not set).
QString homeDirectoryFrom(const std::optional<QString>& home);

} // namespace corvane::core
