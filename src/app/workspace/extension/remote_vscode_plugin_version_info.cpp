#include "remote_vscode_plugin_version_info.h"

#include "core/json_reader.h"

namespace corvane::workspace {

RemoteVscodePluginVersionInfo RemoteVscodePluginVersionInfo::fromJson(const QJsonObject& object)
{
    const core::JsonReader json(object);
    // Read for their kind only; the extension service takes the download
    // address from the manifest itself.
    json.optionalString(QStringLiteral("updated_at"));
    json.optionalString(QStringLiteral("download_url"));
    return { json.trimmedString(QStringLiteral("version")) };
}

} // namespace corvane::workspace
