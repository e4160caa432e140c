#pragma once

#include "core/host_platform.h"
#include "workspace/models/developer_tool_status.h"

#include <QString>

#include <optional>

namespace corvane::ui {

// How a tool looks wherever the app shows it (cards, dialogs, the install
// queue, the tool check): its Material glyph and its image under
// "assets/tech-icons/". Both are looked up by the exact tool id; a view
// shows the image when there is one, else the glyph (AssetOrIcon).
//
// The glyph names follow the icon set; the set's outlined and rounded
// styles are drawn with the one font the app has (IconFont).

// The glyph of a tool id; an id without its own glyph gets
// "check_circle_outline" when installedFallback is true, else
// "error_outline".
QString toolIconForExecutable(const QString& executable, bool installedFallback = true);
// The glyph of a tool status: its id, and installed as the fallback flag.
QString toolIcon(const workspace::DeveloperToolStatus& tool);

// The image of a tool id ("assets/tech-icons/git.png"); none for an id
// without one.
std::optional<QString> toolAssetPathForExecutable(const QString& executable);
std::optional<QString> toolAssetPath(const workspace::DeveloperToolStatus& tool);

// The image of the desktop's file manager: the Finder on macOS, a plain
// folder elsewhere. The platform is the build's unless the caller names
// one (the workspace's desktop shell knows it).
QString fileManagerAssetPath(core::Platform platform = core::hostPlatform());

} // namespace corvane::ui
