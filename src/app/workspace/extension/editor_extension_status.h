#pragma once

#include <QString>

#include <optional>

namespace corvane::workspace {

// The Corvane extension in one editor: whether the editor's command-line
// tool was found (and where), and whether the extension is installed there.
struct EditorExtensionStatus {
    QString editor; // "code", "cursor", "antigravity" or "code-server"
    bool cliFound = false;
    bool installed = false;
    std::optional<QString> cliPath;

    bool operator==(const EditorExtensionStatus&) const = default;
};

} // namespace corvane::workspace
