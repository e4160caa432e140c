/*
 * Builds the Git row from a command lookup and the identity in the workspace configuration. The
 * identity comes from a function handed in at construction, and inspect() awaits it only once the
 * git command was found. needsAttention() then compares it with the expected one.
 */
#include "git_tool_inspector.h"

#include "workspace/process/executable_lookup.h"

#include <utility>

namespace corvane::workspace {

GitToolInspector::GitToolInspector(ToolProbes probes, GitIdentitySource identity)
    : m_probes(probes)
    , m_identity(std::move(identity))
{
}

ToolDescription GitToolInspector::description()
{
    return { QStringLiteral("Git"), QStringLiteral("git"), DeveloperToolCategory::system,
        QStringLiteral("Git installieren"),
        QStringLiteral("Versionsverwaltung, Klonen und Installationen (Git Bash unter Windows inklusive)"), true };
}

bool GitToolInspector::needsAttention(const GitIdentity& workspace, const std::optional<GitIdentity>& expected)
{
    if (!workspace.isConfigured())
        return true;
    // Without a configured expected identity there is nothing to compare with, so any configured
    // workspace identity is enough.
    if (!expected || !expected->isConfigured())
        return false;
    // compare() returns 0 for equal text, so a nonzero result means that the addresses differ.
    return workspace.name().trimmed() != expected->name().trimmed()
        || workspace.email().trimmed().compare(expected->email().trimmed(), Qt::CaseInsensitive) != 0;
}

QCoro::Task<DeveloperToolStatus> GitToolInspector::inspect(std::optional<GitIdentity> expected) const
{
    DeveloperToolStatus::Fields fields = description().fields();
    const bool found = co_await m_probes.lookup.commandExists(fields.executable);
    if (!found) {
        fields.versionLabel = QStringLiteral("Nicht installiert");
        fields.infoText
            = QStringLiteral("Git muss installiert sein, bevor Projekte geklont oder konfiguriert werden können.");
        co_return DeveloperToolStatus(std::move(fields));
    }
    const GitIdentity identity = co_await m_identity();
    fields.installed = true;
    // The label shows the identity in place of a version: the name, then the address in angle
    // brackets.
    fields.versionLabel = identity.isConfigured()
        ? identity.name() + QStringLiteral(" <") + identity.email() + QLatin1Char('>')
        : QStringLiteral("Name und E-Mail fehlen");
    // Once Git is there, the install action becomes the configure action, also when the identity
    // already matches.
    fields.installLabel = QStringLiteral("Konfigurieren");
    fields.needsAttention = needsAttention(identity, expected);
    fields.executablePath = co_await m_probes.lookup.resolveExecutable(fields.executable);
    fields.infoText = QStringLiteral("Über „Konfigurieren“ kannst du Name und E-Mail für Commits setzen.");
    co_return DeveloperToolStatus(std::move(fields));
}

} // namespace corvane::workspace
