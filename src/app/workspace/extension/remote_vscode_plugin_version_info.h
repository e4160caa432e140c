#pragma once

#include <QJsonObject>
#include <QString>

namespace corvane::workspace {

// The editor extension's manifest on the homepage
// ("/vscode-plugin-version.json").
struct RemoteVscodePluginVersionInfo {
    QString version; // trimmed; empty when absent

    // "updated_at" and "download_url" must be texts when present; a member
    // of another kind raises core::JsonFormatError.
    static RemoteVscodePluginVersionInfo fromJson(const QJsonObject& object);
};

} // namespace corvane::workspace
