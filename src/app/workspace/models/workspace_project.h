#pragma once

#include "project_component_descriptor.h"
#include "workspace_enums.h"
#include "workspace_repository.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::workspace {

// One project of the selected organization as it lies on disk. An immutable
// value; build a changed copy from fields().
class WorkspaceProject final {
public:
    struct Fields {
        QString id;
        QString name;
        QString slug; // the last segment of the project folder
        QString organizationSlug; // trimmed
        QString localPath; // absolute project folder
        WorkspaceHealth health = WorkspaceHealth::needsClone;
        QString description; // trimmed
        std::optional<QString> accessLevel; // none when unknown
        QDateTime createdAt;
        std::optional<QDateTime> lastOpenedAt; // local time; none when never opened here
        QString gitlabGroupPath;
        QList<WorkspaceRepository> repositories;
        QList<ProjectComponentDescriptor> components;
    };

    WorkspaceProject() = default;
    explicit WorkspaceProject(Fields fields);

    const Fields& fields() const { return m_fields; }

    const QString& id() const { return m_fields.id; }
    const QString& name() const { return m_fields.name; }
    const QString& slug() const { return m_fields.slug; }
    const QString& organizationSlug() const { return m_fields.organizationSlug; }
    const QString& localPath() const { return m_fields.localPath; }
    WorkspaceHealth health() const { return m_fields.health; }
    const QString& description() const { return m_fields.description; }
    const std::optional<QString>& accessLevel() const { return m_fields.accessLevel; }
    const QDateTime& createdAt() const { return m_fields.createdAt; }
    const std::optional<QDateTime>& lastOpenedAt() const { return m_fields.lastOpenedAt; }
    const QString& gitlabGroupPath() const { return m_fields.gitlabGroupPath; }
    const QList<WorkspaceRepository>& repositories() const { return m_fields.repositories; }
    const QList<ProjectComponentDescriptor>& components() const { return m_fields.components; }

private:
    Fields m_fields;
};

} // namespace corvane::workspace
