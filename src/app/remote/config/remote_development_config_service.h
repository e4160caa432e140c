#pragma once

#include "network_access_setting.h"
#include "remote_development_network_access.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <optional>

namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::remote {

// The user's choice of how this computer is reached for remote development,
// and what follows from it: the addresses the agent's server and code-server
// listen on, and the URLs shown and handed out (the overview page, each
// project's editor, the domain label). Listeners see every change before it
// is stored.
class RemoteDevelopmentConfigService final : public QObject, public NetworkAccessSetting {
    Q_OBJECT
public:
    // The port of the workspace agent's HTTP server.
    static constexpr quint16 agentPort = 9400;
    // The domain of the gateway that runs beside a local development setup
    // of the hosted service; its hosts are reached on the build setting
    // REMOTE_DEVELOPMENT_GATEWAY_LOCAL_PORT.
    static inline const QString localDevelopmentGatewayDomain = QStringLiteral("gateway.corvane.localhost");

    static inline const QString networkAccessKey = QStringLiteral("remote_development_network_access");
    static inline const QString publicHostnameKey = QStringLiteral("developer_computer_public_hostname");
    static inline const QString overviewUrlKey = QStringLiteral("developer_computer_overview_url");

    explicit RemoteDevelopmentConfigService(platform::PreferenceStore& preferences, QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(RemoteDevelopmentConfigService)

    // Reads the stored mode (unknown or missing: cloud), host name and URL.
    QCoro::Task<> initialize();

    // Each changes the value, notifies, then stores it; a value equal to the
    // current one does nothing. The texts are trimmed; an empty text clears
    // the value and removes the stored one.
    QCoro::Task<> setNetworkAccess(RemoteDevelopmentNetworkAccess access) override;
    QCoro::Task<> setCloudPublicHostname(QString hostname) override;
    QCoro::Task<> setCloudOverviewUrl(QString url) override;

    RemoteDevelopmentNetworkAccess networkAccess() const override { return m_networkAccess; }
    const std::optional<QString>& cloudPublicHostname() const { return m_cloudPublicHostname; }
    const std::optional<QString>& cloudOverviewUrl() const { return m_cloudOverviewUrl; }

    // Where code-server listens: "0.0.0.0" for allInterfaces, else "127.0.0.1".
    QString bindAddress() const;
    // Where the agent's server listens (the same choice).
    QHostAddress serverBindAddress() const;
    // The host under which a browser reaches this computer.
    QString clientHost() const;

    // The overview page's URL, with "lang=" when the language tag names one
    // of the page's languages. The URL, codeServerUrl and serverDomainLabel
    // raise core::StateError when a cloud host lies in the local gateway's
    // domain and the port setting is no integer.
    QString overviewUrl(const std::optional<QString>& language = std::nullopt) const override;
    // The URL the gateway serves this computer under: from the public host
    // name, when there is one. Raises like overviewUrl().
    std::optional<QString> cloudPublicUrl() const;
    // A project's editor URL under the overview page.
    QString codeServerUrl(int port, const QString& slug) const;
    // Scheme and host (and a port other than the scheme's default) of the
    // overview URL, such as "http://127.0.0.1:9400". Raises core::AppException
    // when the stored overview URL does not parse.
    QString serverDomainLabel() const override;

    QMetaObject::Connection onChanged(QObject* receiver, std::function<void()> callback) override;

Q_SIGNALS:
    void changed();

private:
    QString baseOverviewUrl() const;
    static QString fallbackCloudOverviewUrl(const QString& host);
    static QString withOverviewLanguage(const QString& url, const std::optional<QString>& language);
    void setCloudText(std::optional<QString>& field, const QString& key, const QString& text);

    platform::PreferenceStore& m_preferences;
    RemoteDevelopmentNetworkAccess m_networkAccess = RemoteDevelopmentNetworkAccess::cloud;
    std::optional<QString> m_cloudPublicHostname;
    std::optional<QString> m_cloudOverviewUrl;
};

} // namespace corvane::remote
