/*
 * Turns the build's macro values into a settings object and reads it through typed readers. Values
 * are stored as given; trimming and the check for unset happen on reading. The free readers go
 * through current(), so a test override reaches them all.
 */
#include "build_settings.h"

#include "app_exception.h"
#include "build_settings_values.h"

namespace corvane::core {

namespace {

std::optional<BuildSettings>& testOverride()
{
    static std::optional<BuildSettings> settings;
    return settings;
}

} // namespace

BuildSettings BuildSettings::compiled()
{
    BuildSettings settings;
    settings.set(homepageBaseUrl, QStringLiteral(CORVANE_BUILD_HOMEPAGE_BASE_URL))
        .set(frontendUrl, QStringLiteral(CORVANE_BUILD_FRONTEND_URL))
        .set(gitApiBaseUrl, QStringLiteral(CORVANE_BUILD_GIT_API_BASE_URL))
        .set(gatewayLocalPort, QStringLiteral(CORVANE_BUILD_REMOTE_DEVELOPMENT_GATEWAY_LOCAL_PORT))
        .set(vsixUrl, QStringLiteral(CORVANE_BUILD_CORVANE_VSCODE_VSIX_URL))
        .setApiBaseUrl(QStringLiteral(CORVANE_BUILD_API_BASE_URL))
        .setCrashReportingDsn(QStringLiteral(CORVANE_BUILD_CRASH_REPORTING_DSN))
        .setSupportEmail(QStringLiteral(CORVANE_BUILD_SUPPORT_EMAIL));
    // Blank entries are dropped and the rest lowercased: "Alpha; ;beta" gives "alpha" and "beta".
    // Lookups in the set must therefore use lower case.
    QSet<QString> hosts;
    const QStringList listed = QStringLiteral(CORVANE_BUILD_RETIRED_API_HOSTS).split(QLatin1Char(';'));
    for (const QString& host : listed) {
        if (!host.trimmed().isEmpty())
            hosts.insert(host.trimmed().toLower());
    }
    settings.setRetiredApiHosts(hosts);
    return settings;
}

const BuildSettings& BuildSettings::current()
{
    // Built once, on the first call. The override is looked at on every call, so a test can set or
    // remove it at any time, but must not keep the returned reference across that change.
    static const BuildSettings compiledSettings = compiled();
    if (testOverride())
        return *testOverride();
    return compiledSettings;
}

void BuildSettings::overrideForTesting(std::optional<BuildSettings> settings)
{
    testOverride() = std::move(settings);
}

QString BuildSettings::value(const QString& key) const
{
    // A key outside the table yields an empty string, so requireEnvString() raises for it just as
    // for a blank value.
    return m_keyed.value(key).trimmed();
}

BuildSettings& BuildSettings::set(const QString& key, const QString& value)
{
    m_keyed.insert(key, value);
    return *this;
}

BuildSettings& BuildSettings::setApiBaseUrl(const QString& url)
{
    m_apiBaseUrl = url;
    return *this;
}

BuildSettings& BuildSettings::setRetiredApiHosts(const QSet<QString>& hosts)
{
    m_retiredApiHosts = hosts;
    return *this;
}

BuildSettings& BuildSettings::setCrashReportingDsn(const QString& dsn)
{
    m_crashReportingDsn = dsn;
    return *this;
}

BuildSettings& BuildSettings::setSupportEmail(const QString& email)
{
    m_supportEmail = email;
    return *this;
}

bool BuildSettings::isUnset(const QString& value)
{
    const QString trimmed = value.trimmed();
    // The comparison is case-sensitive: "Not-Configured" counts as a set value.
    return trimmed.isEmpty() || trimmed == QLatin1String("not-configured");
}

QString requireEnvString(const QString& key)
{
    const QString value = BuildSettings::current().value(key);
    if (BuildSettings::isUnset(value))
        throw StateError(QStringLiteral("Required env %1 is not configured.").arg(key));
    return value;
}

QString requireEnvUrl(const QString& key)
{
    QString value = requireEnvString(key);
    // Cuts one slash at most: "base/" becomes "base", "base//" becomes "base/".
    if (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

int requireEnvInt()
{
    const QString value = requireEnvString(BuildSettings::gatewayLocalPort);
    bool ok = false;
    // The whole text must be a decimal int: "8080" reads as 8080, while "0x1F", "80a" and a number
    // too large for int raise the error.
    const int number = value.toInt(&ok, 10);
    if (!ok)
        throw StateError(QStringLiteral("Required env %1 must be an integer.").arg(BuildSettings::gatewayLocalPort));
    return number;
}

std::optional<QString> optionalEnvString()
{
    const QString value = BuildSettings::current().value(BuildSettings::vsixUrl);
    // Here an unset value is an ordinary result, not an error as in the require* readers.
    if (BuildSettings::isUnset(value))
        return std::nullopt;
    return value;
}

} // namespace corvane::core
