#pragma once

#include "asdf_info_probe.h"
#include "tool_description.h"
#include "tool_probes.h"

#include <QCoroTask>

namespace corvane::workspace {

class AsdfCommands;
class DefaultShellStartupFiles;

// asdf itself (found, and its shims on the default shell's PATH) and its
// plug-in rows (asdf there, plug-in there, how many versions).
class AsdfToolInspector final {
public:
    // The commands and the start-up files must outlive the inspector.
    AsdfToolInspector(ToolProbes probes, const AsdfCommands& asdf, const DefaultShellStartupFiles& startupFiles);

    QCoro::Task<DeveloperToolStatus> inspectAsdf() const;
    // One plug-in row: its display name, plug-in name and hint, with the
    // catalogue's shared asdf probe.
    QCoro::Task<DeveloperToolStatus> inspectAsdfPlugin(
        std::shared_ptr<AsdfInfoProbe> probe, QString name, QString pluginName, QString installHint) const;

    // A start-up file of the default shell puts the asdf shims on PATH.
    bool defaultShellPathIsConfigured() const;

    static ToolDescription description();
    static ToolDescription pluginDescription(
        const QString& name, const QString& pluginName, const QString& installHint);

private:
    ToolProbes m_probes;
    const AsdfCommands& m_asdf;
    const DefaultShellStartupFiles& m_startupFiles;
};

} // namespace corvane::workspace
