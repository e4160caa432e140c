/*
 * Prepares the texts the overview page is built from: HTML and script escapes, initials, platform
 * keys and a check for links. Each function works on its arguments alone, so order matters only
 * where escapes nest: a text for an inline handler goes through jsString first, then the finished
 * handler through escapeHtml. Both initials functions share one path, which cuts by code point
 * through firstTextUnit.
 */
#include "overview_markup.h"

#include <QRegularExpression>
#include <QUrl>

namespace corvane::remote {

QString OverviewMarkup::escapeHtml(const QString& text)
{
    QString escaped = text;
    // The ampersand must go first: done later, it would also escape the ampersands of the entities
    // made for the other characters.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return escaped;
}

QString OverviewMarkup::jsString(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    // One pass over the characters, so a backslash added here is not escaped a second time: O'Neil
    // gives O\'Neil.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\'':
            escaped += QStringLiteral("\\'");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        case 0x2028:
            escaped += QStringLiteral("\\u2028");
            break;
        case 0x2029:
            escaped += QStringLiteral("\\u2029");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString OverviewMarkup::jsonEncodeList(const QStringList& texts)
{
    QStringList quoted;
    for (const QString& text : texts)
        quoted.append(QLatin1Char('\'') + jsString(text) + QLatin1Char('\''));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString OverviewMarkup::scriptJson(const QByteArray& json)
{
    QString text = QString::fromUtf8(json);
    // In valid JSON this character stands only inside strings, so a parser reads the escape back
    // as the same character and the data stays unchanged.
    text.replace(QLatin1Char('<'), QStringLiteral("\\u003c"));
    return text;
}

// Takes the first character of the first two pieces: "my-web_app" gives "MW". A single piece gives
// its first two, so "api" becomes "AP". A source made of separators alone, such as "--", gives its
// first character.
QString OverviewMarkup::projectInitials(const QString& text, const QString& fallback)
{
    static const QRegularExpression separators(QStringLiteral("[\\s._-]+"));
    const QString source = (text.trimmed().isEmpty() ? fallback : text).trimmed();
    if (source.isEmpty())
        return QStringLiteral("?");
    QStringList pieces;
    for (const QString& piece : source.split(separators, Qt::SkipEmptyParts)) {
        if (!piece.trimmed().isEmpty())
            pieces.append(piece);
    }
    if (pieces.isEmpty())
        return firstTextUnit(source).toUpper();
    if (pieces.size() == 1) {
        const QString& piece = pieces.constFirst();
        // Two code points, not two UTF-16 units.
        const QString first = firstTextUnit(piece);
        // Empty for a piece of one character, which then gives a single initial.
        const QString second = firstTextUnit(piece.mid(first.size()));
        return (first + second).toUpper();
    }
    return (firstTextUnit(pieces.at(0)) + firstTextUnit(pieces.at(1))).toUpper();
}

QString OverviewMarkup::userInitials(const QString& name)
{
    return projectInitials(name, QString());
}

QString OverviewMarkup::firstTextUnit(const QString& text)
{
    if (text.isEmpty())
        return {};
    if (text.size() >= 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
        return text.left(2);
    return text.left(1);
}

QString OverviewMarkup::normalizeOperatingSystem(const QString& name)
{
    const QString os = name.trimmed().toLower();
    if (os == QLatin1String("macos") || os == QLatin1String("mac os") || os == QLatin1String("osx")
        || os == QLatin1String("darwin"))
        return QStringLiteral("macos");
    // A prefix is enough here, so "Windows 11" fits too; the other names must match whole.
    if (os.startsWith(QLatin1String("win")))
        return QStringLiteral("windows");
    if (os == QLatin1String("linux") || os == QLatin1String("ubuntu") || os == QLatin1String("debian")
        || os == QLatin1String("fedora"))
        return QStringLiteral("linux");
    return QStringLiteral("other");
}

bool OverviewMarkup::isWebUrl(const QString& url)
{
    // The check ignores blanks around the address, so a caller has to trim it as well before using
    // it as a link.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !parsed.host().isEmpty();
}

} // namespace corvane::remote
