/*
 * Copies an instance into its stopped form and writes it as JSON. Both leave out the process group
 * and start time, which belong to a running process and are added to the state file separately.
 */
#include "code_server_instance.h"

#include <QJsonValue>

namespace corvane::remote {

namespace {

QJsonValue textOrNull(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

CodeServerInstance CodeServerInstance::stoppedCopy() const
{
    // Starts from an empty instance, so a field that is not copied below stays unset; a new field
    // must be added here to survive a stop.
    CodeServerInstance copy;
    copy.projectId = projectId;
    copy.projectSlug = projectSlug;
    copy.upstreamPort = upstreamPort;
    copy.status = stopped;
    copy.url = url;
    copy.workspacePath = workspacePath;
    return copy;
}

core::OrderedJsonObject CodeServerInstance::toJson() const
{
    core::OrderedJsonObject json;
    json.insert(QStringLiteral("projectId"), QJsonValue(projectId))
        .insert(QStringLiteral("projectSlug"), QJsonValue(projectSlug))
        .insert(QStringLiteral("upstreamPort"), QJsonValue(upstreamPort))
        .insert(QStringLiteral("status"), QJsonValue(status))
        .insert(QStringLiteral("url"), QJsonValue(url));
    if (workspacePath)
        json.insert(QStringLiteral("workspacePath"), QJsonValue(*workspacePath));
    // Process ids go through double, the number type of JSON values here, which holds whole
    // numbers exactly up to 2^53.
    json.insert(QStringLiteral("lastError"), textOrNull(lastError))
        .insert(QStringLiteral("processId"),
            processId ? QJsonValue(static_cast<double>(*processId)) : QJsonValue(QJsonValue::Null))
        .insert(QStringLiteral("containerName"), textOrNull(containerName));
    return json;
}

} // namespace corvane::remote
