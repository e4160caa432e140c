#pragma once

#include <QString>

#include <optional>

namespace corvane::workspace {

// One editor's state after an inspection of the Corvane extension.
struct EditorExtensionStatus {
    QString editor; // "code", "cursor", "antigravity", "code-server"
    bool cliFound = false;
    bool installed = false;
    std::optional<QString> cliPath; // the command-line tool, when found

    bool operator==(const EditorExtensionStatus&) const = default;
};

} // namespace corvane::workspace
