#pragma once

#include <QJsonValue>

namespace corvane::update {

// A count of a homepage manifest ("build", "size_bytes"): a JSON integer, or a
// text that reads whole as a decimal integer (blanks around it ignored);
// anything else reads as 0.
qint64 manifestWholeNumber(const QJsonValue& value);

} // namespace corvane::update
