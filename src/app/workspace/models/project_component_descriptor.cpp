/*
 * Takes over a component's name and its optional type and stack by moving them, without checking
 * or trimming them.
 */
#include "project_component_descriptor.h"

#include <utility>

namespace corvane::workspace {

ProjectComponentDescriptor::ProjectComponentDescriptor(
    QString name, std::optional<QString> componentType, std::optional<QString> techStack)
    : m_name(std::move(name))
    , m_componentType(std::move(componentType))
    , m_techStack(std::move(techStack))
{
}

} // namespace corvane::workspace
