#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

namespace corvane::session {

// A backend answer that is not JSON, or whose member has the wrong JSON kind.
// It fails the whole answer and the operation that asked for it.
class JsonFormatError : public std::runtime_error {
public:
    explicit JsonFormatError(const QString& description);
};

// Readers of one member of a backend object. A JSON null counts as absent.
namespace json {

QString requiredText(const QJsonObject& object, const QString& key);
std::optional<QString> optionalText(const QJsonObject& object, const QString& key);
std::optional<bool> optionalBool(const QJsonObject& object, const QString& key);
std::optional<qint64> optionalWholeNumber(const QJsonObject& object, const QString& key);
// The element of a list as an object.
QJsonObject objectElement(const QJsonValue& element);

} // namespace json

} // namespace corvane::session
