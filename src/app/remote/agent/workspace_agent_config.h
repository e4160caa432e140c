#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::remote {

// Reading of the workspace configuration that the backend hands the agent
// ("/workspace-agent/<id>/config"). Every field is optional; a field of the
// wrong JSON kind raises core::JsonFormatError.
class WorkspaceAgentConfig final {
public:
    WorkspaceAgentConfig() = delete;

    // "workspaceStartUrl" trimmed; when absent "remoteDevelopmentBaseUrl"
    // trimmed; else empty (a present but blank start URL gives empty).
    static QString overviewUrl(const QJsonObject& config);
    // "publicHostname" trimmed; when absent "hostname" trimmed; else empty.
    static QString publicHostname(const QJsonObject& config);
    // The trimmed text of a text field; empty when absent.
    static QString trimmedText(const QJsonObject& object, const QString& key);
    // The trimmed text when present and not blank, else none.
    static std::optional<QString> nonBlankText(const QJsonObject& object, const QString& key);

    // The "projects" entries that are objects; none when "projects" is not a
    // list.
    static std::optional<QList<QJsonObject>> projectEntries(const std::optional<QJsonObject>& config);
    // The entry for the project id (when not blank), else for the slug.
    static std::optional<QJsonObject> projectEntryFromConfig(
        const std::optional<QJsonObject>& config, const std::optional<QString>& projectId, const QString& slug);
    // An entry's "upstreamPort" (a whole number) or none.
    static std::optional<int> upstreamPort(const std::optional<QJsonObject>& entry);
};

} // namespace corvane::remote
