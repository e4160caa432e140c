#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace corvane::remote {

// The escaping and the small text rules of the overview page. No state.
class OverviewMarkup final {
public:
    OverviewMarkup() = delete;

    // "&", "<", ">" and the double quote as entities: for every text and
    // attribute value (attributes are always double-quoted).
    static QString escapeHtml(const QString& text);
    // The text inside a single-quoted script string: backslash and "'"
    // escaped, and line breaks (also U+2028 and U+2029) as escapes, so that a
    // name with a line break still gives one string. An inline handler that
    // holds such strings is then escaped with escapeHtml as a whole.
    static QString jsString(const QString& text);
    // A script array of single-quoted jsString texts, separated by ", ".
    static QString jsonEncodeList(const QStringList& texts);
    // JSON for a script element: every "<" as a Unicode escape, so that no
    // text can end the element.
    static QString scriptJson(const QByteArray& json);

    // Two initials of a name (the fallback when it is blank): see the page.
    static QString projectInitials(const QString& text, const QString& fallback);
    static QString userInitials(const QString& name);
    // The first code point of the text, whole (a surrogate pair stays one).
    static QString firstTextUnit(const QString& text);
    // "macos", "windows", "linux" or "other".
    static QString normalizeOperatingSystem(const QString& name);
    // An absolute http or https URL with a host: the only links the page
    // opens (a "javascript:" address never becomes a link).
    static bool isWebUrl(const QString& url);
};

} // namespace corvane::remote
