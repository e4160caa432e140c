/*
 * Picks one supported language in a single pass over the user's list. Each tag is parsed into a
 * normalised code and a flag for a bare code; a match by code alone is held back while the next
 * entry may still match exactly.
 */
#include "language_resolution.h"

#include "language_codes.h"

#include <QRegularExpression>

#include <optional>

namespace corvane::l10n {

namespace {

struct PreferredLanguage {
    QString code;
    bool bare = false; // no script, region or other subtag
};

// split returns at least one element even for an empty tag, so constFirst has something to read.
// "de-AT" gives "de" with bare false.
PreferredLanguage parse(const QString& tag)
{
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    const QStringList subtags = tag.trimmed().split(separators);
    return { normalizedLanguageCode(subtags.constFirst()), subtags.size() == 1 };
}

} // namespace

QString resolveLanguage(const QStringList& preferredLanguages, const QStringList& supportedLanguages)
{
    // Must come first: the fallback at the end reads the first supported code, even when a match
    // was found.
    if (supportedLanguages.isEmpty())
        return {};
    std::optional<QString> languageMatch;
    for (qsizetype index = 0; index < preferredLanguages.size(); ++index) {
        const PreferredLanguage preferred = parse(preferredLanguages.at(index));
        const bool supported = supportedLanguages.contains(preferred.code);
        if (supported && preferred.bare)
            return preferred.code;
        // This entry was not exact, so the earlier match wins. With "de" and "en" supported,
        // "de-AT", "de-CH", "en" gives "de" here, while "fr", "de-AT", "en" gives "en" above.
        if (languageMatch)
            return *languageMatch;
        if (!supported)
            continue;
        languageMatch = preferred.code;
        const bool nextHasSameLanguage
            = index + 1 < preferredLanguages.size() && parse(preferredLanguages.at(index + 1)).code == preferred.code;
        if (index == 0 && !nextHasSameLanguage)
            return preferred.code;
    }
    return languageMatch.value_or(supportedLanguages.constFirst());
}

} // namespace corvane::l10n
