/*
 * Reads members of a JSON object through two checking methods, optionalString() and
 * optionalBool(), on which the other readers build. Because these two throw for a wrong kind, a
 * fallback replaces only a missing or null value, not a malformed one.
 */
#include "json_reader.h"

#include "json_format_exception.h"

namespace corvane::workspace {

JsonReader::JsonReader(const QJsonObject& object)
    : m_object(object)
{
}

std::optional<QString> JsonReader::optionalString(const QString& key) const
{
    const QJsonValue value = m_object.value(key);
    // A missing key gives an undefined value, which Qt keeps apart from a stored null, so both are
    // tested.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw JsonFormatException(key, QStringLiteral("ein Text"));
    return value.toString();
}

QString JsonReader::string(const QString& key, const QString& fallback) const
{
    return optionalString(key).value_or(fallback);
}

QString JsonReader::trimmedString(const QString& key, const QString& fallback) const
{
    // Only the member's text is trimmed: "  " gives an empty text, not the fallback, and the
    // fallback is returned as passed.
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
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool())
        throw JsonFormatException(key, QStringLiteral("ein Wahrheitswert"));
    return value.toBool();
}

bool JsonReader::boolean(const QString& key, bool fallback) const
{
    return optionalBool(key).value_or(fallback);
}

} // namespace corvane::workspace
