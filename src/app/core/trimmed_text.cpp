/*
 * Treats a missing text like a blank one: both give empty.
 */
#include "trimmed_text.h"

namespace corvane::core {

QString trimmedOrEmpty(const std::optional<QString>& text)
{
    return text.value_or(QString()).trimmed();
}

} // namespace corvane::core
