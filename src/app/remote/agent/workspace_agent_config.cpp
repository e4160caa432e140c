/*
 * Picks settings and project entries out of the agent's configuration JSON and checks their kinds
 * on the way. projectEntries() yields the list that projectEntryFromConfig() searches, and
 * upstreamPort() reads the entry found there. An absent configuration or entry passes through as
 * none, so these calls can be chained without a check between them.
 */
#include "workspace_agent_config.h"

#include "core/json_format_error.h"
#include "core/json_reader.h"

#include <QJsonArray>

namespace corvane::remote {

using core::JsonReader;

QString WorkspaceAgentConfig::overviewUrl(const QJsonObject& config)
{
    const JsonReader reader(config);
    if (const std::optional<QString> start = reader.optionalTrimmedString(QStringLiteral("workspaceStartUrl")))
        return *start;
    return reader.trimmedString(QStringLiteral("remoteDevelopmentBaseUrl"));
}

QString WorkspaceAgentConfig::publicHostname(const QJsonObject& config)
{
    const JsonReader reader(config);
    if (const std::optional<QString> host = reader.optionalTrimmedString(QStringLiteral("publicHostname")))
        return *host;
    return reader.trimmedString(QStringLiteral("hostname"));
}

QString WorkspaceAgentConfig::trimmedText(const QJsonObject& object, const QString& key)
{
    return JsonReader(object).trimmedString(key);
}

std::optional<QString> WorkspaceAgentConfig::nonBlankText(const QJsonObject& object, const QString& key)
{
    const QString text = trimmedText(object, key);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QList<QJsonObject>> WorkspaceAgentConfig::projectEntries(const std::optional<QJsonObject>& config)
{
    if (!config)
        return std::nullopt;
    const QJsonValue projects = config->value(QStringLiteral("projects"));
    if (!projects.isArray())
        return std::nullopt;
    // Elements of another kind are dropped without an error: a list of one object and the number 5
    // gives one entry. A list without objects gives an empty result, which callers can tell from
    // none.
    QList<QJsonObject> entries;
    for (const QJsonValue& entry : projects.toArray()) {
        if (entry.isObject())
            entries.append(entry.toObject());
    }
    return entries;
}

std::optional<QJsonObject> WorkspaceAgentConfig::projectEntryFromConfig(
    const std::optional<QJsonObject>& config, const std::optional<QString>& projectId, const QString& slug)
{
    const std::optional<QList<QJsonObject>> entries = projectEntries(config);
    if (!entries)
        return std::nullopt;
    // The id is tried against the whole list before the slug is looked at. An id that matches
    // nothing falls back to the slug, so the entry returned may carry another id than the one
    // asked for.
    const QString id = projectId.value_or(QString()).trimmed();
    if (!id.isEmpty()) {
        for (const QJsonObject& entry : *entries) {
            if (trimmedText(entry, QStringLiteral("projectId")) == id)
                return entry;
        }
    }
    for (const QJsonObject& entry : *entries) {
        if (trimmedText(entry, QStringLiteral("projectSlug")) == slug)
            return entry;
    }
    return std::nullopt;
}

std::optional<int> WorkspaceAgentConfig::upstreamPort(const std::optional<QJsonObject>& entry)
{
    if (!entry)
        return std::nullopt;
    const std::optional<qint64> port = JsonReader(*entry).optionalWholeNumber(QStringLiteral("upstreamPort"));
    if (!port)
        return std::nullopt;
    // Checked while the value still has 64 bits, so the cast below cannot cut it: 0 and 65536 both
    // raise, 65535 passes.
    if (*port < 1 || *port > 65535)
        throw core::JsonFormatError::wrongKind(
            QStringLiteral("upstreamPort"), QStringLiteral("ein Port (1 bis 65535)"));
    return static_cast<int>(*port);
}

} // namespace corvane::remote
