#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace corvane::workspace {

// The cv tool's manifest on the homepage ("/cv-cli-version.json"). The same
// manifest carries the download table that the cv install script reads.
struct RemoteCvCliVersionInfo {
    QString version; // trimmed; empty when absent
    std::optional<QJsonValue> build; // as the manifest gives it; none when absent or null
    std::optional<QString> versionLabel; // trimmed

    // "version_label" when set; else version + "-" + build when both are
    // set and the build is not "0"; else the version. 2.3.0 with build 41
    // gives 2.3.0-41.
    QString label() const;

    // "updated_at" must be a text when present; a text member of another
    // kind raises core::JsonFormatError.
    static RemoteCvCliVersionInfo fromJson(const QJsonObject& object);
};

} // namespace corvane::workspace
