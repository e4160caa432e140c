/*
 * Picks the overview page's language from a language tag or an Accept-Language header by reducing
 * each candidate to its first subtag and looking that up in the fixed list, with German when
 * nothing matches.
 */
#include "overview_language.h"

#include <QRegularExpression>

namespace corvane::remote {

const QStringList& overviewLanguages()
{
    static const QStringList languages { QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
        QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("nl"), QStringLiteral("pl") };
    return languages;
}

std::optional<QString> overviewLanguageCode(const std::optional<QString>& tag)
{
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    const QString normalized = tag.value_or(QString()).trimmed().toLower();
    // Splitting an empty text still yields one empty part, so constFirst() is valid for a missing
    // tag. " de_AT " gives "de".
    const QString first = normalized.split(separators).constFirst();
    if (overviewLanguages().contains(first))
        return first;
    return std::nullopt;
}

QString resolveOverviewLanguage(const std::optional<QString>& tag)
{
    return overviewLanguageCode(tag).value_or(QStringLiteral("de"));
}

QString resolveOverviewLanguageFromAcceptLanguage(const std::optional<QString>& header)
{
    if (!header || header->trimmed().isEmpty())
        return QStringLiteral("de");
    const QStringList entries = header->split(QLatin1Char(','));
    // The first supported entry in header order wins; weights are cut off, so "xx, en-US;q=0.8"
    // gives "en".
    for (const QString& entry : entries) {
        const QString language = entry.section(QLatin1Char(';'), 0, 0).trimmed();
        if (const auto code = overviewLanguageCode(language))
            return *code;
    }
    return QStringLiteral("de");
}

} // namespace corvane::remote
