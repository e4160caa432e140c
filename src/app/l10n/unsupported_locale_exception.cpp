/*
 * Builds the whole message in the constructor and hands it to the base class, with the requested
 * locale's text put into a fixed sentence that says what to report.
 */
#include "unsupported_locale_exception.h"

namespace corvane::l10n {

UnsupportedLocaleException::UnsupportedLocaleException(const QString& localeText)
    : core::AppException(QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". "
                                        "The message tables were generated without this language; please "
                                        "report this together with the language list given to "
                                        "tools/generate_localizations.py.")
                             .arg(localeText))
{
}

} // namespace corvane::l10n
