/*
 * Keeps each member as its key and the compact JSON bytes of its value, in a list, so order and
 * spelling survive. parse() has QJsonDocument check the text first and then cuts the members out
 * byte by byte; the scanning helpers check nothing themselves and rely on that. The insert()
 * overloads encode their value and, like parse(), end in insertEncoded(), which keeps keys unique.
 * Output joins the stored bytes again, and the indented form is laid out from that compact text.
 */
#include "ordered_json_object.h"

#include "json_format_error.h"
#include "json_reader.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace corvane::core {

namespace {

// QJsonDocument holds only objects and arrays: a scalar is written as the
// single element of an array and the brackets are cut off again.
QByteArray encodeValue(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // The value 3 is written as "[3]"; dropping the first and last byte leaves "3".
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The index just past the string token that opens at `start` (a '"').
qsizetype endOfString(const QByteArray& text, qsizetype start)
{
    for (qsizetype i = start + 1; i < text.size(); ++i) {
        // The byte after a backslash is skipped, so an escaped quote does not end the token. Bytes
        // of multi-byte UTF-8 characters are 0x80 or above and cannot be mistaken for a quote or
        // backslash.
        if (text.at(i) == '\\')
            ++i;
        else if (text.at(i) == '"')
            return i + 1;
    }
    return text.size();
}

// Valid JSON text without the blanks between its tokens.
QByteArray withoutBlanks(const QByteArray& text)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char c = text.at(i);
        // String tokens are copied whole, because blanks inside them are content.
        if (c == '"') {
            const qsizetype end = endOfString(text, i);
            compact += text.mid(i, end - i);
            i = end;
            continue;
        }
        if (!isJsonBlank(c))
            compact += c;
        ++i;
    }
    return compact;
}

// The index just past the compact value that begins at `start`.
qsizetype endOfValue(const QByteArray& compact, qsizetype start)
{
    int depth = 0;
    // Commas count as the end only at depth 0. In {"a":[1,2],"b":3} the value of "a" starts at 5;
    // the comma at 7 is passed at depth 1, and the bracket at 9 brings the depth back to 0, so 10
    // is returned.
    for (qsizetype i = start; i < compact.size();) {
        const char c = compact.at(i);
        if (c == '"') {
            i = endOfString(compact, i);
            if (depth == 0)
                return i;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // A closing bracket at depth 0 belongs to the enclosing object: it ends a last member
            // such as 3 in {"b":3} and is not part of the value.
            if (depth == 0)
                return i;
            if (--depth == 0)
                return i + 1;
        } else if (c == ',' && depth == 0) {
            return i;
        }
        ++i;
    }
    return compact.size();
}

void appendLineBreak(QByteArray& out, int level)
{
    out += '\n';
    out += QByteArray(2 * level, ' ');
}

// Compact JSON text laid out with two spaces per level.
QByteArray indented(const QByteArray& compact)
{
    QByteArray out;
    int level = 0;
    for (qsizetype i = 0; i < compact.size(); ++i) {
        const char c = compact.at(i);
        switch (c) {
        case '"': {
            const qsizetype end = endOfString(compact, i);
            out += compact.mid(i, end - i);
            // The loop's own ++i then steps just past the closing quote.
            i = end - 1;
            break;
        }
        case '{':
        case '[': {
            const char close = c == '{' ? '}' : ']';
            out += c;
            // An empty object or list is closed here at once and leaves the level alone, so the
            // closing cases below only meet containers that raised it. The check needs compact
            // input, with no blank between the brackets.
            if (i + 1 < compact.size() && compact.at(i + 1) == close) {
                out += close;
                ++i;
            } else {
                appendLineBreak(out, ++level);
            }
            break;
        }
        case '}':
        case ']':
            appendLineBreak(out, --level);
            out += c;
            break;
        case ',':
            out += c;
            appendLineBreak(out, level);
            break;
        case ':':
            out += ": ";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

OrderedJsonObject OrderedJsonObject::parse(const QByteArray& text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonFormatError(QStringLiteral("The text is not JSON: %1").arg(error.errorString()));
    if (!document.isObject())
        throw JsonFormatError(QStringLiteral("The JSON text is not an object."));

    // The text is valid: the members can be cut out of it token by token.
    const QByteArray compact = withoutBlanks(text);
    OrderedJsonObject object;
    qsizetype i = compact.indexOf('{') + 1;
    // An empty object stops here at once, since '}' follows the brace. After the last member, i
    // lies past the closing '}' and equals the size.
    while (i < compact.size() && compact.at(i) == '"') {
        const qsizetype keyEnd = endOfString(compact, i);
        // Decoding the key makes differently escaped spellings of one name equal. Only values keep
        // their spelling; toJson() encodes the key afresh.
        const QString key = JsonReader::parseAnyJson(compact.mid(i, keyEnd - i)).toString();
        const qsizetype valueStart = keyEnd + 1; // past ':'
        const qsizetype valueEnd = endOfValue(compact, valueStart);
        // A key that occurs twice in the text keeps its first place and takes the last value.
        object.insertEncoded(key, compact.mid(valueStart, valueEnd - valueStart));
        i = valueEnd + 1; // past ',' or '}'
    }
    return object;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const QJsonValue& value)
{
    insertEncoded(key, encodeValue(value));
    return *this;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const OrderedJsonObject& value)
{
    // The value is encoded now, so later changes to the passed object do not reach this one.
    insertEncoded(key, value.toJson());
    return *this;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const QList<OrderedJsonObject>& values)
{
    insertEncoded(key, arrayToJson(values));
    return *this;
}

QByteArray OrderedJsonObject::arrayToJson(const QList<OrderedJsonObject>& values)
{
    QByteArray encoded("[");
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            encoded += ',';
        encoded += values.at(i).toJson();
    }
    encoded += ']';
    return encoded;
}

QStringList OrderedJsonObject::keys() const
{
    QStringList result;
    result.reserve(m_members.size());
    for (const Member& member : m_members)
        result.append(member.key);
    return result;
}

bool OrderedJsonObject::contains(const QString& key) const
{
    for (const Member& member : m_members) {
        if (member.key == key)
            return true;
    }
    return false;
}

QJsonValue OrderedJsonObject::value(const QString& key) const
{
    for (const Member& member : m_members) {
        // The stored bytes are parsed anew on every call; a caller that needs the value repeatedly
        // should keep the result.
        if (member.key == key)
            return JsonReader::parseAnyJson(member.encodedValue);
    }
    return QJsonValue(QJsonValue::Undefined);
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray text("{");
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (i > 0)
            text += ',';
        text += encodeValue(QJsonValue(m_members.at(i).key));
        text += ':';
        text += m_members.at(i).encodedValue;
    }
    text += '}';
    return text;
}

QByteArray OrderedJsonObject::toIndentedJson() const
{
    // indented() adds its own breaks and would copy existing blanks along, so each stored value
    // has to be compact, as parse() and the insert() overloads leave it.
    return indented(toJson());
}

QJsonObject OrderedJsonObject::toJsonObject() const
{
    return QJsonDocument::fromJson(toJson()).object();
}

void OrderedJsonObject::insertEncoded(const QString& key, QByteArray encodedValue)
{
    // A linear search keeps keys unique; replacing the bytes in place is what preserves the
    // member's position.
    for (Member& member : m_members) {
        if (member.key == key) {
            member.encodedValue = std::move(encodedValue);
            return;
        }
    }
    m_members.append({ key, std::move(encodedValue) });
}

} // namespace corvane::core
