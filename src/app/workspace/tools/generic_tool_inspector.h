#pragma once

#include "tool_description.h"
#include "tool_probes.h"

#include <QCoroTask>

namespace corvane::workspace {

// The inspectors that only ask whether a tool is there and, for command-line
// tools, what its version line says: command-line tools and editors, desktop
// applications, Google Chrome and code-server.
class GenericToolInspector final {
public:
    explicit GenericToolInspector(ToolProbes probes);

    // Installed: the resolved path and the first line of "<tool> --version"
    // (no version probe for the desktop apps and IntelliJ IDEA). Not
    // installed: "Nicht gefunden", or, for a tool with a download page off
    // macOS, "Installation nur unter macOS".
    QCoro::Task<DeveloperToolStatus> inspectTool(ToolDescription tool) const;
    // A desktop application: "Installiert" with the bundle's path, or "Nicht
    // gefunden".
    QCoro::Task<DeveloperToolStatus> inspectDesktopApp(ToolDescription tool) const;
    QCoro::Task<DeveloperToolStatus> inspectChrome() const;
    QCoro::Task<DeveloperToolStatus> inspectCodeServer() const;

    static bool skipsCliVersionProbe(const QString& toolId);
    static ToolDescription chromeDescription();
    static ToolDescription codeServerDescription();

private:
    // "Nicht gefunden" (or the given label); off macOS, for a desktop app
    // that the app installs there only, the row that says so.
    DeveloperToolStatus missingStatus(const ToolDescription& tool, QString versionLabel) const;

    ToolProbes m_probes;
};

} // namespace corvane::workspace
