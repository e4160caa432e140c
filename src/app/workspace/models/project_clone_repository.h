#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace corvane::workspace {

// One entry of the backend's list of a project's repositories for cloning.
class ProjectCloneRepository final {
public:
    struct Fields {
        QString name;
        QString source;
        std::optional<QString> gitlabPath;
        std::optional<QString> componentType;
        std::optional<QString> techStack;
        std::optional<QString> readAccessScope;
    };

    ProjectCloneRepository() = default;
    explicit ProjectCloneRepository(Fields fields);

    const Fields& fields() const { return m_fields; }
    const QString& name() const { return m_fields.name; }
    const QString& source() const { return m_fields.source; }
    const std::optional<QString>& gitlabPath() const { return m_fields.gitlabPath; }
    const std::optional<QString>& componentType() const { return m_fields.componentType; }
    const std::optional<QString>& techStack() const { return m_fields.techStack; }
    const std::optional<QString>& readAccessScope() const { return m_fields.readAccessScope; }

    // The source is "component".
    bool isComponent() const;

    // The repository's path on the Git server: the trimmed gitlabPath when
    // not empty; else group path, "/" and name when the trimmed group path is
    // not empty; else the name.
    QString gitlabRepositoryPath(const QString& groupPath) const;

    // Every text trimmed; "name" and "source" empty when absent. Raises
    // core::JsonFormatError for a member of the wrong kind.
    static ProjectCloneRepository fromJson(const QJsonObject& json);

private:
    Fields m_fields;
};

} // namespace corvane::workspace
