#pragma once

#include "tool_description.h"
#include "tool_probes.h"

#include "core/host_platform.h"

#include <QCoroTask>

#include <optional>

namespace corvane::workspace {

// Xcode (the full app) and the Xcode Command Line Tools. They exist on
// macOS only: elsewhere both rows read "not available on this system", with
// the install action off, and nothing is probed.
class XcodeInspector final {
public:
    static inline const QString unavailableLabel = QStringLiteral("Auf diesem System nicht verfügbar");
    static inline const QString unavailableInfo = QStringLiteral("Xcode gibt es nur unter macOS.");

    // xcode and xcode-clt off macOS.
    static bool isUnavailable(const QString& toolId, core::Platform platform);
    // A row inspected as one this system does not have.
    static bool isUnavailable(const DeveloperToolStatus& tool);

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
    // The row of a tool that this system does not have.
    static DeveloperToolStatus unavailable(ToolDescription description);

    ToolProbes m_probes;
};

} // namespace corvane::workspace
