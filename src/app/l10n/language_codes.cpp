/*
 * Reduces locale names and QLocale values to a plain language code and swaps outdated codes for
 * current ones. Both languageCodeOf overloads end in normalizedLanguageCode, so a code taken from
 * text and one taken from a QLocale can be compared directly. The table behind it is built at the
 * first lookup and only read afterwards.
 */
#include "language_codes.h"

#include <QHash>

namespace corvane::l10n {

namespace {

// Deprecated language subtags of the IANA registry and their preferred values.
const QHash<QString, QString>& deprecatedLanguageCodes()
{
    // A function-local static: the language guarantees that the lambda runs once, even when
    // several threads make the first call together.
    static const QHash<QString, QString> codes = [] {
        const char* const pairs[][2] = {
            { "in", "id" },
            { "iw", "he" },
            { "ji", "yi" },
            { "jw", "jv" },
            { "mo", "ro" },
            { "aam", "aas" },
            { "adp", "dz" },
            { "aue", "ktz" },
            { "ayx", "nun" },
            { "bgm", "bcg" },
            { "bjd", "drl" },
            { "ccq", "rki" },
            { "cjr", "mom" },
            { "cka", "cmr" },
            { "cmk", "xch" },
            { "coy", "pij" },
            { "cqu", "quh" },
            { "drh", "khk" },
            { "drw", "prs" },
            { "gav", "dev" },
            { "gfx", "vaj" },
            { "ggn", "gvr" },
            { "gti", "nyc" },
            { "guv", "duz" },
            { "hrr", "jal" },
            { "ibi", "opa" },
            { "ilw", "gal" },
            { "jeg", "oyb" },
            { "kgc", "tdf" },
            { "kgh", "kml" },
            { "koj", "kwv" },
            { "krm", "bmf" },
            { "ktr", "dtp" },
            { "kvs", "gdj" },
            { "kwq", "yam" },
            { "kxe", "tvd" },
            { "kzj", "dtp" },
            { "kzt", "dtp" },
            { "lii", "raq" },
            { "lmm", "rmx" },
            { "meg", "cir" },
            { "mst", "mry" },
            { "mwj", "vaj" },
            { "myt", "mry" },
            { "nad", "xny" },
            { "ncp", "kdz" },
            { "nnx", "ngv" },
            { "nts", "pij" },
            { "oun", "vaj" },
            { "pcr", "adx" },
            { "pmc", "huw" },
            { "pmu", "phr" },
            { "ppa", "bfy" },
            { "ppr", "lcq" },
            { "pry", "prt" },
            { "puz", "pub" },
            { "sca", "hle" },
            { "skk", "oyb" },
            { "tdu", "dtp" },
            { "thc", "tpo" },
            { "thx", "oyb" },
            { "tie", "ras" },
            { "tkk", "twm" },
            { "tlw", "weo" },
            { "tmp", "tyj" },
            { "tne", "kak" },
            { "tnf", "prs" },
            { "tsf", "taj" },
            { "uok", "ema" },
            { "xba", "cax" },
            { "xia", "acn" },
            { "xkh", "waw" },
            { "xsj", "suj" },
            { "ybd", "rki" },
            { "yma", "lrr" },
            { "ymt", "mtm" },
            { "yos", "zom" },
            { "yuu", "yug" },
        };
        // insert overwrites an existing key, so if a code were listed twice the later pair would
        // count. Lookups take a single step, so an entry must map straight to the final code and
        // not to another outdated one.
        QHash<QString, QString> result;
        for (const auto& pair : pairs)
            result.insert(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
        return result;
    }();
    return codes;
}

} // namespace

QString normalizedLanguageCode(const QString& code)
{
    // The second argument is the default: a code without an entry, the empty one included, comes
    // back unchanged.
    return deprecatedLanguageCodes().value(code, code);
}

QString languageCodeOf(const QString& localeName)
{
    // Stops at the first separator: "sr-Latn-RS" gives "sr". Without a separator the whole name is
    // the code, and an empty name or a leading separator gives an empty code.
    qsizetype end = 0;
    while (end < localeName.size() && localeName.at(end) != QLatin1Char('-') && localeName.at(end) != QLatin1Char('_'))
        ++end;
    return normalizedLanguageCode(localeName.left(end));
}

QString languageCodeOf(const QLocale& locale)
{
    // Only the language of the locale counts here; its script and territory are ignored.
    return normalizedLanguageCode(QLocale::languageToCode(locale.language()));
}

} // namespace corvane::l10n
