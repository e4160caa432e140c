/*
 * Keeps the version and build number in one process-wide state that starts with usable defaults,
 * so the readers also work before initialize() has run. The first initialize() wins until
 * resetForTesting() puts the defaults back.
 */
#include "app_version_info.h"

namespace corvane::core {

namespace {

struct VersionState {
    bool initialized = false;
    QString version = QStringLiteral("0.0.0");
    QString buildNumber = QStringLiteral("0");
};

VersionState& versionState()
{
    static VersionState s;
    return s;
}

} // namespace

void AppVersionInfo::initialize(const QString& version, const QString& buildNumber)
{
    VersionState& s = versionState();
    if (s.initialized)
        return;
    // Set even when both values are blank, so a later call can't supply better ones.
    s.initialized = true;
    s.version = version.trimmed().isEmpty() ? QStringLiteral("0.0.0") : version.trimmed();
    s.buildNumber = buildNumber.trimmed().isEmpty() ? QStringLiteral("0") : buildNumber.trimmed();
}

bool AppVersionInfo::isInitialized()
{
    return versionState().initialized;
}

QString AppVersionInfo::version()
{
    return versionState().version;
}

QString AppVersionInfo::buildNumber()
{
    return versionState().buildNumber;
}

QString AppVersionInfo::versionLabel()
{
    const VersionState& s = versionState();
    // Version "1.4.0" with build "27" gives "1.4.0-27"; with build "0" it gives "1.4.0".
    if (s.buildNumber == QLatin1String("0"))
        return s.version;
    return s.version + QLatin1Char('-') + s.buildNumber;
}

void AppVersionInfo::resetForTesting()
{
    versionState() = VersionState {};
}

} // namespace corvane::core
