/*
 * Turns a status and a body into a JSON value or an exception. decodeObject() and decodeList()
 * both go through decode(), so a failed status is reported before the shape of the value is looked
 * at.
 */
#include "backend_answer.h"

#include "backend_request_exception.h"
#include "core/json_reader.h"

namespace corvane::session {

std::optional<QJsonValue> BackendAnswer::decode() const
{
    std::optional<QJsonValue> decoded;
    // The empty body is kept from the parser because it is no JSON text, yet a valid answer, as
    // with status 204.
    if (!body.isEmpty())
        decoded = core::JsonReader::parseAnyJson(body);
    if (isSuccess())
        return decoded;
    if (decoded && decoded->isObject()) {
        const QJsonValue message = decoded->toObject().value(QStringLiteral("message"));
        if (message.isString())
            throw BackendRequestException(message.toString(), status);
        // Only the first element is reported: ["a","b"] raises the text form of "a".
        if (message.isArray() && !message.toArray().isEmpty())
            throw BackendRequestException(core::JsonReader::textForm(message.toArray().at(0)), status);
    }
    throw BackendRequestException(QStringLiteral("Backend request failed with status %1.").arg(status), status);
}

QJsonObject BackendAnswer::decodeObject() const
{
    const std::optional<QJsonValue> value = decode();
    // A successful answer with an empty body ends here too, as decode() gives none for it.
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
