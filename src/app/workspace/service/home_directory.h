#pragma once

#include <QString>

namespace corvane::workspace {

// The user's home folder: HOME, or "." when it is not set.
QString homeDirectory();

} // namespace corvane::workspace
