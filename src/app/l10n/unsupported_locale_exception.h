#pragma once

#include "core/app_exception.h"

namespace corvane::l10n {

// lookupAppLocalizations was asked for a language that has no message table.
// The running app never asks for one: its callers reduce every language to a
// supported one first.
class UnsupportedLocaleException final : public core::AppException {
public:
    explicit UnsupportedLocaleException(const QString& localeText);
};

} // namespace corvane::l10n
