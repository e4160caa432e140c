/*
 * Holds a component's name with an optional type and technology stack, readable through accessors
 * and without setters.
 */
#pragma once

#include <QString>

#include <optional>

namespace corvane::workspace {

// One component of a project as the backend lists it.
class ProjectComponentDescriptor final {
public:
    ProjectComponentDescriptor() = default;
    ProjectComponentDescriptor(QString name, std::optional<QString> componentType, std::optional<QString> techStack);

    // The accessors return references into this object, so a caller that outlives it must copy the
    // value.
    const QString& name() const { return m_name; }
    const std::optional<QString>& componentType() const { return m_componentType; }
    const std::optional<QString>& techStack() const { return m_techStack; }

private:
    QString m_name;
    std::optional<QString> m_componentType;
    std::optional<QString> m_techStack;
};

} // namespace corvane::workspace
