#pragma once

#include <QString>

namespace corvane::l10n {

// The plural forms a message can carry. Every plural message has "one" and
// "other"; Polish messages may add "few" and "many".
enum class PluralForm { one, few, many, other };

// The form for a count in a table's language: exactly 1 takes "one"; in
// Polish, other counts whose last digit is 2 to 4 (but not 12 to 14) take
// "few" and the rest "many"; every other count and language takes "other".
// A message without the chosen form uses its "other" text.
PluralForm pluralFormFor(const QString& localeName, int count);

} // namespace corvane::l10n
