#pragma once

#include <QString>

namespace corvane::core {

// The version rule used everywhere: split at ".", each piece read (trimmed)
// as a decimal integer with an optional sign, pieces that do not read count
// 0, the shorter list padded with zeros, compared from the left. Returns a
// negative number, zero or a positive number.
int compareVersions(const QString& left, const QString& right);

// One piece of that rule: the trimmed text as a decimal integer with an
// optional sign, 0 when it does not read. Build numbers read the same way.
qint64 readVersionNumber(const QString& piece);

} // namespace corvane::core
