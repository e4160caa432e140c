#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace corvane::core {

// Strict reading of the members of a JSON object. An absent member and a
// member holding null both read as none; a member of another kind than the
// one asked for raises JsonFormatError.
class JsonReader final {
public:
    explicit JsonReader(const QJsonObject& object);

    // The text; JsonFormatError when it is absent too.
    QString requiredString(const QString& key) const;
    std::optional<QString> optionalString(const QString& key) const;
    // The text, or the fallback when the member is absent.
    QString string(const QString& key, const QString& fallback = {}) const;
    // The trimmed text, or the fallback when the member is absent.
    QString trimmedString(const QString& key, const QString& fallback = {}) const;
    // The trimmed text when present, else none.
    std::optional<QString> optionalTrimmedString(const QString& key) const;

    std::optional<bool> optionalBool(const QString& key) const;
    bool boolean(const QString& key, bool fallback) const;

    // A JSON number without a fraction within the exactly representable range.
    std::optional<qint64> optionalWholeNumber(const QString& key) const;

    // The element of a list as an object.
    static QJsonObject objectElement(const QJsonValue& element);

    // The text as JSON of any kind (a bare text, number or literal too).
    static QJsonValue parseAnyJson(const QByteArray& text);

    // The text form of a value of any JSON kind: texts as they stand, numbers
    // as written (3 gives "3"), booleans and null as their words, objects and
    // lists as compact JSON.
    static QString textForm(const QJsonValue& value);

private:
    QJsonObject m_object;
};

} // namespace corvane::core
