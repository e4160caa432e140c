#pragma once

#include "tool_description.h"
#include "tool_probes.h"

#include <QCoroTask>

#include <optional>

namespace corvane::workspace {

// Xcode (the full app) and the Xcode Command Line Tools. They exist on
// macOS only: elsewhere both rows read "not available on this system"
// (PlatformSupport), with the install action off, and nothing is probed.
class XcodeInspector final {
public:
    explicit XcodeInspector(ToolProbes probes);

    QCoro::Task<DeveloperToolStatus> inspectXcode() const;
    QCoro::Task<DeveloperToolStatus> inspectCommandLineTools() const;

    // The Xcode app's Developer folder exists, or "xcode-select -p" names
    // Xcode.app.
    QCoro::Task<bool> isFullXcodeInstalled() const;
    // "xcodebuild -version" against the Xcode app (DEVELOPER_DIR set).
    QCoro::Task<std::optional<QString>> readFullXcodeVersion() const;

    static ToolDescription xcodeDescription();
    static ToolDescription commandLineToolsDescription();

private:
    QString developerFolder() const;

    ToolProbes m_probes;
};

} // namespace corvane::workspace
