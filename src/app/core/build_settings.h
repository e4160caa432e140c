#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane::core {

// The settings fixed when the app was built: the addresses of the hosted
// services and a few more values. A value that is blank or "not-configured"
// counts as unset.
class BuildSettings final {
public:
    // Keys read through the readers below.
    static inline const QString homepageBaseUrl = QStringLiteral("HOMEPAGE_BASE_URL");
    static inline const QString frontendUrl = QStringLiteral("FRONTEND_URL");
    static inline const QString gitApiBaseUrl = QStringLiteral("GIT_API_BASE_URL");
    static inline const QString gatewayLocalPort = QStringLiteral("REMOTE_DEVELOPMENT_GATEWAY_LOCAL_PORT");
    static inline const QString vsixUrl = QStringLiteral("CORVANE_VSCODE_VSIX_URL");

    // The values this build was made with.
    static BuildSettings compiled();
    // The settings in force: the compiled ones unless a test replaced them.
    static const BuildSettings& current();
    static void overrideForTesting(std::optional<BuildSettings> settings);

    BuildSettings() = default;

    // Value of a keyed setting, trimmed; empty for blank values and for keys
    // outside the table. "not-configured" is returned as it stands.
    QString value(const QString& key) const;

    QString apiBaseUrl() const { return m_apiBaseUrl; }
    const QSet<QString>& retiredApiHosts() const { return m_retiredApiHosts; }
    QString crashReportingDsn() const { return m_crashReportingDsn; }
    QString supportEmail() const { return m_supportEmail; }

    BuildSettings& set(const QString& key, const QString& value);
    BuildSettings& setApiBaseUrl(const QString& url);
    BuildSettings& setRetiredApiHosts(const QSet<QString>& hosts);
    BuildSettings& setCrashReportingDsn(const QString& dsn);
    BuildSettings& setSupportEmail(const QString& email);

    // True for a value that counts as unset.
    static bool isUnset(const QString& value);

private:
    QHash<QString, QString> m_keyed;
    QString m_apiBaseUrl;
    QSet<QString> m_retiredApiHosts;
    QString m_crashReportingDsn;
    QString m_supportEmail;
};

// Readers of the keyed settings in force. The require* readers raise a
// StateError when the value is unset.
QString requireEnvString(const QString& key);
QString requireEnvUrl(const QString& key);
int requireEnvInt();
std::optional<QString> optionalEnvString();

} // namespace corvane::core
