#pragma once

#include <QString>

#include <optional>

namespace corvane::core {

// The one-time sign-in token that the workspace provisioning leaves in a
// file ("workspace-bootstrap.token"); the machine exchanges it for a session
// and deletes the file once the exchange succeeded.
class WorkspaceBootstrapToken final {
public:
    WorkspaceBootstrapToken() = delete;

    // The file's whole text, trimmed (possibly empty). None for a blank path
    // or a missing file. Raises std::runtime_error when the file cannot be
    // read.
    static std::optional<QString> read(const std::optional<QString>& path);
    // Deletes the file at the trimmed path when there is one. Raises
    // std::runtime_error when it stays.
    static void remove(const QString& path);
};

} // namespace corvane::core
