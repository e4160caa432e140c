#pragma once

#include "project_clone_repository.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace corvane::workspace {

// The backend's list of a project's repositories for cloning.
class ProjectCloneRepositoriesPayload final {
public:
    ProjectCloneRepositoriesPayload() = default;
    ProjectCloneRepositoriesPayload(QString gitlabGroupPath, QList<ProjectCloneRepository> repositories);

    const QString& gitlabGroupPath() const { return m_gitlabGroupPath; }
    const QList<ProjectCloneRepository>& repositories() const { return m_repositories; }

    // "repositories" that is absent or not a list reads as an empty list;
    // entries that are no object, or whose name is blank, are dropped.
    // Raises core::JsonFormatError for a member of the wrong kind.
    static ProjectCloneRepositoriesPayload fromJson(const QJsonObject& json);

private:
    QString m_gitlabGroupPath;
    QList<ProjectCloneRepository> m_repositories;
};

} // namespace corvane::workspace
