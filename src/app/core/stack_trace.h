#pragma once

#include <QString>

namespace corvane::core {

// The stack of the calling thread as text, one frame a line.
QString currentStackTrace();

} // namespace corvane::core
