#pragma once

#include <QString>

#include <optional>

namespace corvane::core {

// The API base URL: the compiled one, or in workspace mode the one the
// provisioning chose.
class WorkspaceBackendUrl final {
public:
    static QString normalizeBackendBaseUrl();
    static QString normalizeBackendBaseUrl(const QString& url);
    static QString resolve(const QString& compiledUrl, const std::optional<QString>& contextUrl, bool workspaceMode);
};

} // namespace corvane::core
