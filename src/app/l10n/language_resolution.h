#pragma once

#include <QString>
#include <QStringList>

namespace corvane::l10n {

// Chooses the language of the screens from the user's preferred languages
// (BCP 47 tags or locale names, most preferred first) and the supported
// language codes (bare codes, the first one being the fallback):
// - a preferred language that is exactly a supported code wins at once;
// - the first preferred language matches by its language code alone (a region
//   or script on it does not matter), unless the next preferred language has
//   the same code, in which case that one may still match exactly;
// - a later language-code match is used when the following preferred
//   language does not match exactly;
// - without any match, or without preferred languages, the first supported
//   language.
QString resolveLanguage(const QStringList& preferredLanguages, const QStringList& supportedLanguages);

} // namespace corvane::l10n
