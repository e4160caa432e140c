#pragma once

#include <QString>

#include <optional>

namespace corvane::core {

// The text without surrounding white space; empty when there is none.
QString trimmedOrEmpty(const std::optional<QString>& text);

} // namespace corvane::core
