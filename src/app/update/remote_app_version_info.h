#pragma once

#include "remote_app_update_asset.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace corvane::update {

// The app's version manifest on the homepage ("/local-client-version.json").
struct RemoteAppVersionInfo {
    QString version; // trimmed; empty when absent
    qint64 build = 0;
    // "version_label" when set, else version + "-" + build (1.4.0-0 without
    // a build).
    QString versionLabel;
    // The usable assets, in manifest order.
    QList<RemoteAppUpdateAsset> assets;

    // A text member of another kind raises core::JsonFormatError.
    static RemoteAppVersionInfo fromJson(const QJsonObject& object);

private:
    // The usable assets of a list; anything but a list gives none, entries
    // that are not objects are skipped.
    static QList<RemoteAppUpdateAsset> parseAssets(const QJsonValue& value);
};

} // namespace corvane::update
