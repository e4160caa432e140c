/*
 * Reads the cv manifest and forms the one label that the version check compares, preferring the
 * manifest's ready-made label to one built from version and build.
 */
#include "remote_cv_cli_version_info.h"

#include "core/json_reader.h"

namespace corvane::workspace {

QString RemoteCvCliVersionInfo::label() const
{
    if (versionLabel && !versionLabel->isEmpty())
        return *versionLabel;
    const QString buildText = build ? core::JsonReader::textForm(*build).trimmed() : QString();
    // Build 0 counts as no build, so 2.3.0 with build 0 gives plain 2.3.0.
    if (!version.isEmpty() && !buildText.isEmpty() && buildText != QLatin1String("0"))
        return version + QLatin1Char('-') + buildText;
    return version;
}

RemoteCvCliVersionInfo RemoteCvCliVersionInfo::fromJson(const QJsonObject& object)
{
    const core::JsonReader json(object);
    // Called only for its type check; the value is dropped.
    json.optionalString(QStringLiteral("updated_at"));
    RemoteCvCliVersionInfo info;
    info.version = json.trimmedString(QStringLiteral("version"));
    const QJsonValue build = object.value(QStringLiteral("build"));
    // Kept as raw JSON, so a number and a text are both accepted until label() needs the text
    // form.
    if (!build.isUndefined() && !build.isNull())
        info.build = build;
    info.versionLabel = json.optionalTrimmedString(QStringLiteral("version_label"));
    return info;
}

} // namespace corvane::workspace
