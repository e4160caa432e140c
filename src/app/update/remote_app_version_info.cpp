/*
 * Turns the version manifest into a version, a build, a label and the assets that are complete. An
 * incomplete asset is dropped on its own and the others stay.
 */
#include "remote_app_version_info.h"

#include "manifest_number.h"

#include "core/json_reader.h"

#include <QJsonArray>

namespace corvane::update {

RemoteAppVersionInfo RemoteAppVersionInfo::fromJson(const QJsonObject& object)
{
    const core::JsonReader json(object);
    RemoteAppVersionInfo info;
    info.version = json.trimmedString(QStringLiteral("version"));
    info.build = manifestWholeNumber(object.value(QStringLiteral("build")));
    info.versionLabel = json.trimmedString(QStringLiteral("version_label"));
    // Needs version and build to be read already: "1.4.0" and 12 give "1.4.0-12".
    if (info.versionLabel.isEmpty())
        info.versionLabel = info.version + QLatin1Char('-') + QString::number(info.build);
    info.assets = parseAssets(object.value(QStringLiteral("assets")));
    return info;
}

QList<RemoteAppUpdateAsset> RemoteAppVersionInfo::parseAssets(const QJsonValue& value)
{
    QList<RemoteAppUpdateAsset> assets;
    if (!value.isArray())
        return assets;
    for (const QJsonValue& entry : value.toArray()) {
        if (!entry.isObject())
            continue;
        // A text member of another kind raises here and ends the whole parse, unlike a missing
        // one.
        RemoteAppUpdateAsset asset = RemoteAppUpdateAsset::fromJson(entry.toObject());
        if (asset.isUsable())
            assets.append(std::move(asset));
    }
    return assets;
}

} // namespace corvane::update
