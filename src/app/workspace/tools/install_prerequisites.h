#pragma once

#include "core/host_platform.h"
#include "workspace/models/developer_tool_status.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace corvane::workspace {

class ExecutableLookup;

// The install gate: most tools install through Homebrew, and some through
// asdf, so their install action stays disabled until that prerequisite is
// present. The install session asks the same sets and probes before it runs
// any step.
class InstallPrerequisites final {
public:
    static inline const QString homebrewMissingLabel = QStringLiteral("Homebrew fehlt");
    static inline const QString asdfMissingLabel = QStringLiteral("asdf fehlt");

    // The lookup must outlive this object.
    explicit InstallPrerequisites(const ExecutableLookup& lookup);

    // Every "asdf-plugin-" id, git, asdf, claude, codex and pod; on macOS
    // also docker, cursor, chrome, antigravity, code, idea, claude-desktop,
    // codex-desktop, android-sdk and xcode (elsewhere their routes take no
    // Homebrew, or there is none).
    static bool requiresHomebrew(const QString& toolId, core::Platform platform = core::hostPlatform());
    // Every "asdf-plugin-" id, claude, codex and android-sdk.
    static bool requiresAsdf(const QString& toolId);

    // Fresh lookups of "brew" and "asdf".
    QCoro::Task<bool> homebrewIsInstalled() const;
    QCoro::Task<bool> asdfIsInstalled() const;

    // The list with the gate applied to every status that is not installed.
    // Homebrew and asdf count as present when the list holds an installed
    // status of them, else by a fresh lookup.
    QCoro::Task<QList<DeveloperToolStatus>> apply(QList<DeveloperToolStatus> tools) const;

    // One status (not installed, not brew) gated: Homebrew's gate before
    // asdf's. A status that carries a gate's mark while that prerequisite is
    // now present is released first (install enabled again, "Nicht
    // gefunden", its hint as info), so a list gated before Homebrew or asdf
    // arrived does not stay blocked until the next inspection.
    static DeveloperToolStatus applyGate(const DeveloperToolStatus& tool, bool asdfInstalled, bool homebrewInstalled,
        core::Platform platform = core::hostPlatform());
    // The status with that version label and info text and the install
    // action disabled.
    static DeveloperToolStatus withInstallGate(
        const DeveloperToolStatus& tool, const QString& infoText, const QString& versionLabel);
    // Every status goes through this first; nothing changes on this platform.
    static DeveloperToolStatus normalizeToolCatalog(const DeveloperToolStatus& tool);

private:
    const ExecutableLookup& m_lookup;
};

} // namespace corvane::workspace
