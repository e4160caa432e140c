#include "backend_answer.h"

#include "backend_request_exception.h"
#include "json_format_error.h"

#include <QJsonDocument>

namespace corvane::session {

namespace {

QString textForm(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (number == static_cast<double>(static_cast<qint64>(number)))
            return QString::number(static_cast<qint64>(number));
        return QString::number(number);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

} // namespace

QJsonValue BackendAnswer::parseJson(const QByteArray& body)
{
    // QJsonDocument reads only objects and lists at the top; wrapped in a
    // list of exactly one element, any JSON value reads.
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + body + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        throw JsonFormatError(
            QStringLiteral("The answer is not JSON: %1")
                .arg(error.error != QJsonParseError::NoError ? error.errorString()
                                                             : QStringLiteral("more than one value")));
    return document.array().at(0);
}

std::optional<QJsonValue> BackendAnswer::decode() const
{
    std::optional<QJsonValue> decoded;
    if (!body.isEmpty())
        decoded = parseJson(body);
    if (isSuccess())
        return decoded;
    if (decoded && decoded->isObject()) {
        const QJsonValue message = decoded->toObject().value(QStringLiteral("message"));
        if (message.isString())
            throw BackendRequestException(message.toString(), status);
        if (message.isArray() && !message.toArray().isEmpty())
            throw BackendRequestException(textForm(message.toArray().at(0)), status);
    }
    throw BackendRequestException(QStringLiteral("Backend request failed with status %1.").arg(status), status);
}

QJsonObject BackendAnswer::decodeObject() const
{
    const std::optional<QJsonValue> value = decode();
    if (!value || !value->isObject())
        throw BackendRequestException(QStringLiteral("Unexpected backend response."));
    return value->toObject();
}

QJsonArray BackendAnswer::decodeList() const
{
    const std::optional<QJsonValue> value = decode();
    if (!value || !value->isArray())
        throw BackendRequestException(QStringLiteral("Unexpected backend response."));
    return value->toArray();
}

} // namespace corvane::session
