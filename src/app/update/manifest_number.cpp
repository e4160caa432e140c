/*
 * Reads a manifest's count from a JSON number or a numeric text, giving 0 for whatever does not
 * convert exactly.
 */
#include "manifest_number.h"

#include <QString>

#include <cmath>

namespace corvane::update {

namespace {

// Doubles hold every whole number up to 2^53 exactly.
constexpr double largestExactWholeNumber = 9007199254740992.0;

} // namespace

qint64 manifestWholeNumber(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Tested before the cast, because converting a double beyond qint64's range is undefined;
        // 1.5 gives 0.
        if (std::trunc(number) != number || std::abs(number) > largestExactWholeNumber)
            return 0;
        return static_cast<qint64>(number);
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok, 10);
        return ok ? number : 0;
    }
    return 0;
}

} // namespace corvane::update
