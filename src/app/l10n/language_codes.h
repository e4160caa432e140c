#pragma once

#include <QLocale>
#include <QString>

namespace corvane::l10n {

// A language code with a deprecated code of the IANA language subtag registry
// replaced by its preferred value ("iw" -> "he", "mo" -> "ro", ...). Codes
// are compared exactly, so they are expected in lower case.
QString normalizedLanguageCode(const QString& code);

// The normalised language code of a locale name such as "de", "de_AT",
// "de-AT" or "sr-Latn-RS" (the part before the first "-" or "_").
QString languageCodeOf(const QString& localeName);

// The normalised language code of a locale ("C" for the C locale).
QString languageCodeOf(const QLocale& locale);

} // namespace corvane::l10n
