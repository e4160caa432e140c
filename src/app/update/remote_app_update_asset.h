#pragma once

#include "app_update_installer_type.h"

#include <QJsonObject>
#include <QString>

namespace corvane::update {

// One downloadable artifact of the app's version manifest.
struct RemoteAppUpdateAsset {
    QString platform; // trimmed, lower case ("macos")
    QString arch; // trimmed, lower case ("arm64", "x64")
    AppUpdateInstallerType::Value installerType = AppUpdateInstallerType::unknown;
    QString fileName; // trimmed
    QString url; // trimmed
    QString sha256; // trimmed, lower-case hexadecimal
    // The expected size, used when the download does not announce its own.
    qint64 sizeBytes = 0;

    // Where a key has two spellings ("file_name", "fileName") the first one
    // present counts. A missing text reads as empty; a member of another kind
    // where a text belongs raises core::JsonFormatError.
    static RemoteAppUpdateAsset fromJson(const QJsonObject& object);

    // Every text is set, the type is known and the size is above 0.
    bool isUsable() const;

    bool operator==(const RemoteAppUpdateAsset&) const = default;
};

} // namespace corvane::update
