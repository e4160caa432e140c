/*
 * Chooses a plural form from the count alone, except in Polish, where the last digits decide.
 */
#include "plural_rules.h"

#include <cstdlib>

namespace corvane::l10n {

PluralForm pluralFormFor(const QString& localeName, int count)
{
    if (count == 1)
        return PluralForm::one;
    if (localeName == QLatin1String("pl")) {
        // Widened first, because the smallest int has no positive counterpart in int.
        const long long magnitude = std::llabs(static_cast<long long>(count));
        const long long lastDigit = magnitude % 10;
        const long long lastTwoDigits = magnitude % 100;
        // 22 takes few; 12, 112 and 0 take many.
        if (lastDigit >= 2 && lastDigit <= 4 && (lastTwoDigits < 12 || lastTwoDigits > 14))
            return PluralForm::few;
        return PluralForm::many;
    }
    return PluralForm::other;
}

} // namespace corvane::l10n
