/*
 * Reads a group path and a list of repositories from JSON. The list is read leniently but its
 * objects strictly: an exception from ProjectCloneRepository::fromJson() for one entry ends the
 * whole read.
 */
#include "project_clone_repositories_payload.h"

#include "core/json_reader.h"

#include <QJsonArray>

#include <utility>

namespace corvane::workspace {

ProjectCloneRepositoriesPayload::ProjectCloneRepositoriesPayload(
    QString gitlabGroupPath, QList<ProjectCloneRepository> repositories)
    : m_gitlabGroupPath(std::move(gitlabGroupPath))
    , m_repositories(std::move(repositories))
{
}

ProjectCloneRepositoriesPayload ProjectCloneRepositoriesPayload::fromJson(const QJsonObject& json)
{
    const core::JsonReader reader(json);
    QList<ProjectCloneRepository> repositories;
    // Taken from the object directly rather than through the reader, so a value that is no list
    // does not raise an error.
    const QJsonValue listed = json.value(QStringLiteral("repositories"));
    if (listed.isArray()) {
        const QJsonArray entries = listed.toArray();
        for (const QJsonValue& entry : entries) {
            if (!entry.isObject())
                continue;
            ProjectCloneRepository repository = ProjectCloneRepository::fromJson(entry.toObject());
            // Filtering here means that users of a parsed payload need not handle blank names.
            if (!repository.name().trimmed().isEmpty())
                repositories.append(std::move(repository));
        }
    }
    // Checked for their kind, not kept.
    reader.optionalString(QStringLiteral("organizationId"));
    reader.optionalString(QStringLiteral("projectId"));
    return ProjectCloneRepositoriesPayload(
        reader.trimmedString(QStringLiteral("gitlabGroupPath")), std::move(repositories));
}

} // namespace corvane::workspace
