#pragma once

#include "tool_description.h"

#include "core/host_platform.h"
#include "workspace/models/developer_tool_status.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace corvane::workspace {

// The rows of tools that the app does not set up on this platform: Xcode and
// its Command Line Tools, which exist on macOS only, and the desktop apps
// that the app installs only on macOS (as Homebrew casks). Such a row is no
// fault of the machine's: it carries a neutral mark, no prerequisite gate
// holds it, and the desktop apps' action opens the tool's download page
// instead of running anything. A tool that is there reads as installed, on
// every platform.
class PlatformSupport final {
public:
    static inline const QString unavailableLabel = QStringLiteral("Auf diesem System nicht verfügbar");
    static inline const QString unavailableInfo = QStringLiteral("Xcode gibt es nur unter macOS.");
    static inline const QString installsOnlyOnMacOsLabel = QStringLiteral("Installation nur unter macOS");
    // Metadata of a row that installs only on macOS: the tool's download
    // page.
    static inline const QString downloadPageKey = QStringLiteral("download_page");

    // xcode and xcode-clt off macOS.
    static bool isUnavailable(const QString& toolId, core::Platform platform);
    // A tool whose download page the catalogue names is one that the app
    // installs on macOS only.
    static bool installsOnlyOnMacOs(const ToolDescription& tool, core::Platform platform);

    // The row of a tool that this system does not have: install off.
    static DeveloperToolStatus unavailable(ToolDescription tool);
    // The row of a desktop app not found here that the app installs on
    // macOS only: its action opens the download page.
    static DeveloperToolStatus onlyOnMacOs(const ToolDescription& tool);

    // The one rule of the neutral mark: a row, not installed, of either kind.
    static bool isNeutral(const DeveloperToolStatus& tool);
    // The download page of a row that installs only on macOS; none for any
    // other row.
    static std::optional<QUrl> downloadPage(const DeveloperToolStatus& tool);
};

} // namespace corvane::workspace
