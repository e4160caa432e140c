/*
 * Builds an asset from one manifest object and judges whether it is complete. Parsing lets gaps
 * through as empty texts or a size of 0, and isUsable() then refuses them, so a caller parses
 * first and filters afterwards.
 */
#include "remote_app_update_asset.h"

#include "manifest_number.h"

#include "core/json_reader.h"

namespace corvane::update {

namespace {

// The key of the first spelling that is present; the first one when none is.
QString presentKey(const QJsonObject& object, const QString& first, const QString& second)
{
    // Presence decides, not content: with an empty "file_name" beside a filled "fileName", the
    // empty one is read.
    return !object.contains(first) && object.contains(second) ? second : first;
}

} // namespace

RemoteAppUpdateAsset RemoteAppUpdateAsset::fromJson(const QJsonObject& object)
{
    const core::JsonReader json(object);
    RemoteAppUpdateAsset asset;
    asset.platform = json.trimmedString(QStringLiteral("platform")).toLower();
    asset.arch = json.trimmedString(QStringLiteral("arch")).toLower();
    asset.installerType = AppUpdateInstallerType::fromString(
        json.trimmedString(presentKey(object, QStringLiteral("installer_type"), QStringLiteral("installerType"))));
    asset.fileName = json.trimmedString(presentKey(object, QStringLiteral("file_name"), QStringLiteral("fileName")));
    asset.url = json.trimmedString(QStringLiteral("url"));
    asset.sha256 = json.trimmedString(QStringLiteral("sha256")).toLower();
    // Takes the raw JSON value instead of a trimmed text, since the size may be the number 1024 or
    // the text "1024".
    asset.sizeBytes = manifestWholeNumber(
        object.value(presentKey(object, QStringLiteral("size_bytes"), QStringLiteral("sizeBytes"))));
    // "label" is read by nobody.
    return asset;
}

bool RemoteAppUpdateAsset::isUsable() const
{
    return !platform.isEmpty() && !arch.isEmpty() && !fileName.isEmpty() && !url.isEmpty() && !sha256.isEmpty()
        && installerType != AppUpdateInstallerType::unknown && sizeBytes > 0;
}

} // namespace corvane::update
