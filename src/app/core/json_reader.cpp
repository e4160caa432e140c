/*
 * Reads typed members of a JSON object without converting between kinds. The optional readers
 * share memberOfKind(), which treats absent and null alike as missing and raises JsonFormatError
 * for another kind. The readers with a fallback build on them, so a fallback replaces a missing
 * value but never hides a wrong one. The static helpers check list elements, parse a whole text
 * and turn a value back into text.
 */
#include "json_reader.h"

#include "json_format_error.h"
#include "json_syntax_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace corvane::core {

namespace {

// Doubles hold every whole number up to 2^53 exactly.
constexpr double kLargestExactWholeNumber = 9007199254740992.0;

const QString textKind = QStringLiteral("ein Text");
const QString boolKind = QStringLiteral("ein Wahrheitswert");

// The member when it is present (not absent, not null); JsonFormatError when
// it is of another kind.
std::optional<QJsonValue> memberOfKind(
    const QJsonObject& object, const QString& key, QJsonValue::Type type, const QString& kindName)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // A number sent as the text "5" is refused, not converted.
    if (value.type() != type)
        throw JsonFormatError::wrongKind(key, kindName);
    return value;
}

} // namespace

JsonReader::JsonReader(const QJsonObject& object)
    : m_object(object)
{
}

QString JsonReader::requiredString(const QString& key) const
{
    // An absent key gives an undefined value, which is no string, so absent, null and wrong kind
    // all raise the same error.
    const QJsonValue value = m_object.value(key);
    if (!value.isString())
        throw JsonFormatError::wrongKind(key, textKind);
    return value.toString();
}

std::optional<QString> JsonReader::optionalString(const QString& key) const
{
    if (const std::optional<QJsonValue> value = memberOfKind(m_object, key, QJsonValue::String, textKind))
        return value->toString();
    return std::nullopt;
}

QString JsonReader::string(const QString& key, const QString& fallback) const
{
    return optionalString(key).value_or(fallback);
}

QString JsonReader::trimmedString(const QString& key, const QString& fallback) const
{
    // A present but blank text wins over the fallback: "  " gives an empty string.
    if (const std::optional<QString> value = optionalString(key))
        return value->trimmed();
    return fallback;
}

std::optional<QString> JsonReader::optionalTrimmedString(const QString& key) const
{
    if (const std::optional<QString> value = optionalString(key))
        return value->trimmed();
    return std::nullopt;
}

std::optional<bool> JsonReader::optionalBool(const QString& key) const
{
    if (const std::optional<QJsonValue> value = memberOfKind(m_object, key, QJsonValue::Bool, boolKind))
        return value->toBool();
    return std::nullopt;
}

bool JsonReader::boolean(const QString& key, bool fallback) const
{
    return optionalBool(key).value_or(fallback);
}

std::optional<qint64> JsonReader::optionalWholeNumber(const QString& key) const
{
    const QString kind = QStringLiteral("eine ganze Zahl");
    const std::optional<QJsonValue> value = memberOfKind(m_object, key, QJsonValue::Double, kind);
    if (!value)
        return std::nullopt;
    const double number = value->toDouble();
    // 3.0 passes and 3.5 raises; 2^53 itself still passes. The range check must stay before the
    // cast, because converting a double that qint64 can't hold is undefined behaviour.
    if (std::trunc(number) != number || std::abs(number) > kLargestExactWholeNumber)
        throw JsonFormatError::wrongKind(key, kind);
    return static_cast<qint64>(number);
}

QJsonObject JsonReader::objectElement(const QJsonValue& element)
{
    if (!element.isObject())
        throw JsonFormatError(QStringLiteral("Unerwartetes Datenformat: Ein Listeneintrag muss ein Objekt sein."));
    return element.toObject();
}

QJsonValue JsonReader::parseAnyJson(const QByteArray& text)
{
    // QJsonDocument reads only objects and lists at the top; wrapped in a
    // list of exactly one element, any JSON value reads.
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + QByteArray("]"), &error);
    // The size check refuses text that becomes valid only through the wrapping: "1,2" parses as a
    // list of two.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        throw JsonSyntaxError(
            QStringLiteral("The answer is not JSON: %1")
                .arg(error.error != QJsonParseError::NoError ? error.errorString()
                                                             : QStringLiteral("more than one value")));
    return document.array().at(0);
}

QString JsonReader::textForm(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        // Returned without quotes, so the text "true" and the boolean true have the same form; the
        // kind can't be recovered from the result.
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers print as plain digits: 5.0 gives "5", and 1e15 gives all sixteen digits
        // instead of an exponent. From 2^53 on, the general form below is used.
        if (std::trunc(number) == number && std::abs(number) < kLargestExactWholeNumber)
            return QString::number(static_cast<qint64>(number));
        // The fewest digits that read back as the same double: 0.1 gives "0.1".
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Both leave the switch and share the "null" below, so an absent member reads like an explicit
    // null.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

} // namespace corvane::core
