/*
 * Reads single members of a JSON object by their expected kind. The optional readers share one
 * order: an absent or null member gives none, a wrong kind throws through wrongKind(), and only
 * then is the value returned. The kinds are tested explicitly because Qt's conversions give a
 * default value for a wrong kind and do not fail.
 */
#include "json_format_error.h"

#include <QJsonValue>

#include <cmath>

namespace corvane::session {

JsonFormatError::JsonFormatError(const QString& description)
    : std::runtime_error(description.toStdString())
{
}

namespace json {

namespace {

[[noreturn]] void wrongKind(const QString& key, const char* expected)
{
    throw JsonFormatError(QStringLiteral("JSON member \"%1\" is not %2.").arg(key, QLatin1String(expected)));
}

bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

QString requiredText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    // A missing member reads as undefined and fails here, as null does.
    if (!value.isString())
        wrongKind(key, "text");
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isString())
        wrongKind(key, "text");
    return value.toString();
}

std::optional<bool> optionalBool(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isBool())
        wrongKind(key, "a bool");
    return value.toBool();
}

std::optional<qint64> optionalWholeNumber(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    const double number = value.toDouble();
    // 3.0 passes as 3, while 3.5 fails. The limit is 2 to the power of 53, up to which a double
    // holds every whole number exactly; it also keeps the cast below within qint64.
    if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > 9007199254740992.0)
        wrongKind(key, "a whole number");
    return static_cast<qint64>(number);
}

QJsonObject objectElement(const QJsonValue& element)
{
    if (!element.isObject())
        throw JsonFormatError(QStringLiteral("A list element is not a JSON object."));
    return element.toObject();
}

} // namespace json

} // namespace corvane::session
