#include "tunnel_inbound_message.h"

#include "core/json_reader.h"
#include "core/json_syntax_error.h"

#include <QByteArrayView>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cctype>
#include <optional>

namespace corvane::remote {

namespace {

// A member's text is cut out of the message above this many bytes; smaller
// ones are read with the rest.
constexpr qsizetype kLargeTextBytes = 64 * 1024;

// Where the text of a large member stands in a message's text: between its
// quotes, still escaped.
struct LargeText {
    QByteArrayView key;
    qsizetype from = 0;
    qsizetype to = 0;
};

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qsizetype skipSpace(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && isJsonSpace(text[at]))
        ++at;
    return at;
}

// The closing quote of the text whose opening quote stands at `at`; -1 when
// the text does not end.
qsizetype textEnd(QByteArrayView text, qsizetype at)
{
    for (qsizetype quote = text.indexOf('"', at + 1); quote >= 0; quote = text.indexOf('"', quote + 1)) {
        qsizetype backslashes = 0;
        while (text[quote - 1 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote;
    }
    return -1;
}

// One past the value that begins at `at`; -1 when there is none. The
// value's own syntax is left to the JSON reader.
qsizetype valueEnd(QByteArrayView text, qsizetype at)
{
    if (at >= text.size())
        return -1;
    const char first = text[at];
    if (first == '"') {
        const qsizetype end = textEnd(text, at);
        return end < 0 ? -1 : end + 1;
    }
    if (first == '{' || first == '[') {
        int depth = 0;
        for (qsizetype i = at; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') {
                i = textEnd(text, i);
                if (i < 0)
                    return -1;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
        }
        return -1;
    }
    // A number or a literal.
    qsizetype end = at;
    while (end < text.size() && text[end] != ',' && text[end] != '}' && text[end] != ']' && !isJsonSpace(text[end]))
        ++end;
    return end == at ? -1 : end;
}

// The large text of the message's "body" or "payload"; none when there is
// none, or the message is not an object of plain members.
std::optional<LargeText> findLargeText(QByteArrayView text)
{
    qsizetype at = skipSpace(text, 0);
    if (at >= text.size() || text[at] != '{')
        return std::nullopt;
    at = skipSpace(text, at + 1);
    if (at < text.size() && text[at] == '}')
        return std::nullopt;
    std::optional<LargeText> found;
    int named = 0; // members of the found one's name
    while (true) {
        if (at >= text.size() || text[at] != '"')
            return std::nullopt;
        const qsizetype keyEnd = textEnd(text, at);
        if (keyEnd < 0)
            return std::nullopt;
        const QByteArrayView key = text.sliced(at + 1, keyEnd - at - 1);
        if (key.contains('\\'))
            return std::nullopt;
        at = skipSpace(text, keyEnd + 1);
        if (at >= text.size() || text[at] != ':')
            return std::nullopt;
        at = skipSpace(text, at + 1);
        const qsizetype end = valueEnd(text, at);
        if (end < 0)
            return std::nullopt;
        if (found && key == found->key)
            ++named;
        else if (!found && (key == "body" || key == "payload") && text[at] == '"' && end - at - 2 > kLargeTextBytes) {
            found = LargeText { key, at + 1, end - 1 };
            named = 1;
        }
        at = skipSpace(text, end);
        if (at < text.size() && text[at] == ',') {
            at = skipSpace(text, at + 1);
            continue;
        }
        if (at < text.size() && text[at] == '}')
            break;
        return std::nullopt;
    }
    if (skipSpace(text, at + 1) != text.size() || named != 1)
        return std::nullopt;
    return found;
}

// A JSON text's content without its escapes, in place (it only shrinks).
// An escaped character beyond ASCII becomes "?": the text serves Base64
// alone. False for content that JSON does not allow.
bool unescapeInPlace(QByteArray& text)
{
    if (!text.contains('\\')) {
        return std::none_of(text.cbegin(), text.cend(), [](char c) { return quint8(c) < 0x20; });
    }
    char* data = text.data();
    qsizetype out = 0;
    for (qsizetype in = 0; in < text.size(); ++in) {
        const char c = data[in];
        if (quint8(c) < 0x20)
            return false;
        if (c != '\\') {
            data[out++] = c;
            continue;
        }
        if (++in >= text.size())
            return false;
        switch (data[in]) {
        case '"':
        case '\\':
        case '/':
            data[out++] = data[in];
            break;
        case 'b':
            data[out++] = '\b';
            break;
        case 'f':
            data[out++] = '\f';
            break;
        case 'n':
            data[out++] = '\n';
            break;
        case 'r':
            data[out++] = '\r';
            break;
        case 't':
            data[out++] = '\t';
            break;
        case 'u': {
            if (in + 4 >= text.size())
                return false;
            const QByteArrayView digits(data + in + 1, 4);
            const bool hexadecimal
                = std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(quint8(c)); });
            bool number = false;
            const ushort code = digits.toUShort(&number, 16);
            if (!hexadecimal || !number)
                return false;
            data[out++] = code < 0x80 ? char(code) : '?';
            in += 4;
            break;
        }
        default:
            return false;
        }
    }
    text.truncate(out);
    return true;
}

} // namespace

TunnelInboundMessage TunnelInboundMessage::read(QByteArray text)
{
    TunnelInboundMessage message;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    if (const std::optional<LargeText> large = findLargeText(text)) {
        // The rest of the text, with an empty text in the member's place;
        // the member's text stays where it is, in the message's own bytes.
        const QByteArray rest = text.first(large->from) + text.sliced(large->to);
        message.m_cutKey = QString::fromLatin1(large->key);
        message.m_cutText = std::move(text);
        message.m_cutText.truncate(large->to);
        message.m_cutText.remove(0, large->from);
        if (!unescapeInPlace(message.m_cutText))
            throw core::JsonSyntaxError(QStringLiteral("The message is not JSON: an invalid text."));
        text = rest;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        // A value of another kind than an object or a list reads too (as a
        // message that is not one); what is not JSON fails.
        core::JsonReader::parseAnyJson(text);
        return message;
    }
    message.m_isObject = document.isObject();
    message.m_json = document.object();
    return message;
}

QByteArray TunnelInboundMessage::takeText(const QString& key)
{
    if (!m_cutKey.isEmpty() && key == m_cutKey) {
        m_cutKey.clear();
        return std::exchange(m_cutText, {});
    }
    return core::JsonReader(m_json).string(key).toLatin1();
}

} // namespace corvane::remote
