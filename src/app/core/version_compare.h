#pragma once

#include <QString>

namespace corvane::core {

// The version rule used everywhere: split at ".", each piece read (trimmed)
// as a decimal integer with an optional sign, pieces that do not read count
// 0, the shorter list padded with zeros, compared from the left. Returns a
// negative number, zero or a positive number.
int compareVersions(const QString& left, const QString& right);

} // namespace corvane::core
