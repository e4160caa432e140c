/*
 * Holds one repository entry and works out its path on the Git server, preferring an explicit path
 * over one built from group and name. fromJson() does not reject an entry without a name.
 */
#include "project_clone_repository.h"

#include "core/json_reader.h"

#include <utility>

namespace corvane::workspace {

ProjectCloneRepository::ProjectCloneRepository(Fields fields)
    : m_fields(std::move(fields))
{
}

bool ProjectCloneRepository::isComponent() const
{
    // The comparison is exact and case-sensitive, so "Component" does not count.
    return m_fields.source == QLatin1String("component");
}

QString ProjectCloneRepository::gitlabRepositoryPath(const QString& groupPath) const
{
    // A missing path and a blank one both end up empty here and take the same fallback.
    const QString path = m_fields.gitlabPath.value_or(QString()).trimmed();
    if (!path.isEmpty())
        return path;
    const QString group = groupPath.trimmed();
    // Group " team " and name "app" give "team/app"; the name is joined as stored, without
    // trimming.
    if (!group.isEmpty())
        return group + QLatin1Char('/') + m_fields.name;
    return m_fields.name;
}

ProjectCloneRepository ProjectCloneRepository::fromJson(const QJsonObject& json)
{
    const core::JsonReader reader(json);
    return ProjectCloneRepository({
        .name = reader.trimmedString(QStringLiteral("name")),
        .source = reader.trimmedString(QStringLiteral("source")),
        .gitlabPath = reader.optionalTrimmedString(QStringLiteral("gitlabPath")),
        .componentType = reader.optionalTrimmedString(QStringLiteral("componentType")),
        .techStack = reader.optionalTrimmedString(QStringLiteral("techStack")),
        .readAccessScope = reader.optionalTrimmedString(QStringLiteral("readAccessScope")),
    });
}

} // namespace corvane::workspace
