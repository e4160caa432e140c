/*
 * Turns a raw, percent-encoded path segment into a slug that can serve as one folder name, or
 * tells why it cannot. Escapes are checked first, then UTF-8, then the name rules, which thus see
 * decoded characters: "%2F" is refused as a slash.
 */
#include "project_slug.h"

#include <QStringDecoder>

#include <algorithm>

namespace corvane::remote {

namespace {

// Counted in UTF-8 bytes, not characters: 128 times "ü" makes 256 and is too long.
constexpr qsizetype kMostFolderNameBytes = 255;

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

bool ProjectSlug::isSingleFolderName(const QString& name)
{
    if (name.isEmpty() || name.toUtf8().size() > kMostFolderNameBytes)
        return false;
    const bool separatorOrControl = std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
    });
    if (separatorOrControl)
        return false;
    // Refuses "." and "..", which name existing folders, along with other names of only dots and
    // blanks; "a.b" passes.
    return !std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); });
}

ProjectSlug::Normalised ProjectSlug::fromPathSegment(const QByteArray& rawSegment)
{
    // fromPercentEncoding() reports no error for a broken escape, so it is caught here: "%4" at
    // the end lacks its second digit.
    for (qsizetype i = 0; i < rawSegment.size(); ++i) {
        if (rawSegment.at(i) == '%'
            && (i + 2 >= rawSegment.size() || !isHexDigit(rawSegment.at(i + 1)) || !isHexDigit(rawSegment.at(i + 2))))
            return { Verdict::undecodable, {},
                QStringLiteral("Der Projekt-Slug ist falsch kodiert: %1").arg(QString::fromLatin1(rawSegment)) };
    }
    // Stateless makes a sequence cut off at the end an error instead of being held for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString slug = decoder.decode(QByteArray::fromPercentEncoding(rawSegment));
    if (decoder.hasError())
        return { Verdict::undecodable, {},
            QStringLiteral("Der Projekt-Slug ist kein UTF-8: %1").arg(QString::fromLatin1(rawSegment)) };
    const bool blankAtEnd = !slug.isEmpty() && (slug.front().isSpace() || slug.back().isSpace());
    if (blankAtEnd || !isSingleFolderName(slug))
        return { Verdict::refused, {}, QStringLiteral("Ungültiger Projekt-Slug.") };
    return { Verdict::valid, slug, {} };
}

} // namespace corvane::remote
