/*
 * Turns the backend's registration reply into a DeveloperComputerRegistration: the token is read
 * from the top level, the other members from the nested object "computer". The overview URL is
 * filled last, because its fallback is built from the public host name read just before.
 */
#include "developer_computer_registration.h"

#include "core/json_format_error.h"
#include "core/json_reader.h"

namespace corvane::remote {

DeveloperComputerRegistration parseDeveloperComputerRegistration(const QJsonObject& reply)
{
    const QString computerKey = QStringLiteral("computer");
    const QJsonValue computerValue = reply.value(computerKey);
    // A missing or null "computer" passes, and toObject() then gives an empty object; an array or
    // a text throws here, before any member is read.
    if (!computerValue.isUndefined() && !computerValue.isNull() && !computerValue.isObject())
        throw core::JsonFormatError::wrongKind(computerKey, QStringLiteral("ein Objekt"));
    const core::JsonReader top(reply);
    const core::JsonReader computer(computerValue.toObject());

    DeveloperComputerRegistration registration;
    registration.id = computer.string(QStringLiteral("id"));
    registration.agentToken = top.string(QStringLiteral("agentToken"));
    registration.randomHostname = computer.string(QStringLiteral("randomHostname"));
    registration.publicHostname = computer.string(QStringLiteral("publicHostname"));
    registration.overviewUrl
        = overviewUrlOrFallback(computer.string(QStringLiteral("overviewUrl")), registration.publicHostname);
    return registration;
}

QString overviewUrlOrFallback(const QString& overviewUrl, const QString& publicHostname)
{
    if (overviewUrl.isEmpty() && !publicHostname.isEmpty())
        return QStringLiteral("https://") + publicHostname + QLatin1Char('/');
    return overviewUrl;
}

} // namespace corvane::remote
