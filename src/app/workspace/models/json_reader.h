#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace corvane::workspace {

// Strict reading of optional members of a JSON object. An absent member and
// a member holding null both read as none; a member of another kind than the
// one asked for raises JsonFormatException.
class JsonReader final {
public:
    explicit JsonReader(const QJsonObject& object);

    std::optional<QString> optionalString(const QString& key) const;
    // The text, or the fallback when the member is absent.
    QString string(const QString& key, const QString& fallback = {}) const;
    // The trimmed text, or the fallback when the member is absent.
    QString trimmedString(const QString& key, const QString& fallback = {}) const;
    // The trimmed text when present, else none.
    std::optional<QString> optionalTrimmedString(const QString& key) const;

    std::optional<bool> optionalBool(const QString& key) const;
    bool boolean(const QString& key, bool fallback) const;

private:
    QJsonObject m_object;
};

} // namespace corvane::workspace
