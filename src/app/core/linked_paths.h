#pragma once

#include <QString>

#include <optional>

namespace corvane::core {

// The absolute path with links followed: its nearest existing part (a link
// counts, even a dangling one) resolved, the rest appended. None for a
// relative path, one with a "." or ".." part, or one that does not resolve.
std::optional<QString> pathWithLinksFollowed(const QString& path);

// Whether the path lies below the folder, not the folder itself. Both
// absolute and clean; no link is followed.
bool liesInsideFolder(const QString& path, const QString& folder);

} // namespace corvane::core
