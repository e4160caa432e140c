#include "app_version_info.h"

namespace corvane::core {

namespace {

struct State {
    bool initialized = false;
    QString version = QStringLiteral("0.0.0");
    QString buildNumber = QStringLiteral("0");
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void AppVersionInfo::initialize(const QString& version, const QString& buildNumber)
{
    State& s = state();
    if (s.initialized)
        return;
    s.initialized = true;
    s.version = version.trimmed().isEmpty() ? QStringLiteral("0.0.0") : version.trimmed();
    s.buildNumber = buildNumber.trimmed().isEmpty() ? QStringLiteral("0") : buildNumber.trimmed();
}

bool AppVersionInfo::isInitialized()
{
    return state().initialized;
}

QString AppVersionInfo::version()
{
    return state().version;
}

QString AppVersionInfo::buildNumber()
{
    return state().buildNumber;
}

QString AppVersionInfo::versionLabel()
{
    const State& s = state();
    if (s.buildNumber == QLatin1String("0"))
        return s.version;
    return s.version + QLatin1Char('-') + s.buildNumber;
}

void AppVersionInfo::resetForTesting()
{
    state() = State {};
}

} // namespace corvane::core
