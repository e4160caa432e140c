/*
 * Holds the chosen network access and the cloud host name and URL in memory, and derives addresses
 * and links from them on demand. initialize() has to run first, since until then the mode is cloud
 * with no host name. Setters update the field, emit changed() and then write the preference, so a
 * listener should ask this object and not the preferences. The URL methods all build on
 * baseOverviewUrl(), which picks the cloud address when one is known and otherwise an address of
 * this computer.
 */
#include "remote_development_config_service.h"

#include "core/trimmed_text.h"

#include "core/app_exception.h"
#include "core/build_settings.h"
#include "remote/overview_language.h"

#include "platform/plugins/preference_store.h"

#include <QSysInfo>
#include <QUrl>

namespace corvane::remote {

namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");

} // namespace

RemoteDevelopmentConfigService::RemoteDevelopmentConfigService(platform::PreferenceStore& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
{
}

QCoro::Task<> RemoteDevelopmentConfigService::initialize()
{
    m_networkAccess = networkAccessFromName(m_preferences.value(networkAccessKey).value_or(QString()))
                          .value_or(RemoteDevelopmentNetworkAccess::cloud);
    m_cloudPublicHostname = m_preferences.value(publicHostnameKey);
    m_cloudOverviewUrl = m_preferences.value(overviewUrlKey);
    co_return;
}

QCoro::Task<> RemoteDevelopmentConfigService::setNetworkAccess(RemoteDevelopmentNetworkAccess access)
{
    // Stops a listener that sets the same mode again from causing another round of notifications.
    if (access == m_networkAccess)
        co_return;
    m_networkAccess = access;
    Q_EMIT changed();
    m_preferences.setValue(networkAccessKey, networkAccessName(access));
}

QCoro::Task<> RemoteDevelopmentConfigService::setCloudPublicHostname(QString hostname)
{
    setCloudText(m_cloudPublicHostname, publicHostnameKey, hostname);
    co_return;
}

QCoro::Task<> RemoteDevelopmentConfigService::setCloudOverviewUrl(QString url)
{
    setCloudText(m_cloudOverviewUrl, overviewUrlKey, url);
    co_return;
}

void RemoteDevelopmentConfigService::setCloudText(
    std::optional<QString>& field, const QString& key, const QString& text)
{
    // An unset value differs from the empty text: clearing an unset value
    // still notifies and removes the stored one.
    const QString trimmed = text.trimmed();
    // Compared after trimming, so " pc1 " against a current "pc1" changes nothing.
    if (field == trimmed)
        return;
    field = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    Q_EMIT changed();
    if (field)
        m_preferences.setValue(key, *field);
    else
        m_preferences.remove(key);
}

QString RemoteDevelopmentConfigService::bindAddress() const
{
    // Cloud mode listens on loopback just like localhost; only allInterfaces opens the port to the
    // network. serverBindAddress() must keep to the same choice.
    return m_networkAccess == RemoteDevelopmentNetworkAccess::allInterfaces ? QStringLiteral("0.0.0.0") : kLoopback;
}

QHostAddress RemoteDevelopmentConfigService::serverBindAddress() const
{
    return m_networkAccess == RemoteDevelopmentNetworkAccess::allInterfaces ? QHostAddress(QHostAddress::AnyIPv4)
                                                                            : QHostAddress(QHostAddress::LocalHost);
}

QString RemoteDevelopmentConfigService::clientHost() const
{
    switch (m_networkAccess) {
    case RemoteDevelopmentNetworkAccess::localhost:
        return kLoopback;
    case RemoteDevelopmentNetworkAccess::allInterfaces:
        return QSysInfo::machineHostName();
    case RemoteDevelopmentNetworkAccess::cloud:
        break;
    }
    // Cloud mode without a host name falls back to loopback, so the URLs built from this still
    // have a host.
    const QString host = core::trimmedOrEmpty(m_cloudPublicHostname);
    return host.isEmpty() ? kLoopback : host;
}

QString RemoteDevelopmentConfigService::overviewUrl(const std::optional<QString>& language) const
{
    return withOverviewLanguage(baseOverviewUrl(), language);
}

std::optional<QString> RemoteDevelopmentConfigService::cloudPublicUrl() const
{
    const QString host = core::trimmedOrEmpty(m_cloudPublicHostname);
    if (host.isEmpty())
        return std::nullopt;
    // Built from the host name alone: a stored overview URL has no influence here, unlike in
    // baseOverviewUrl().
    return fallbackCloudOverviewUrl(host);
}

QString RemoteDevelopmentConfigService::codeServerUrl(int port, const QString& slug) const
{
    QString base = overviewUrl().trimmed();
    const QString trimmedSlug = slug.trimmed();
    // The port matters only in this branch, which links straight to code-server. With a slug, the
    // link goes through the overview address and the port is ignored.
    if (base.isEmpty() || trimmedSlug.isEmpty())
        return QStringLiteral("http://%1:%2/").arg(clientHost()).arg(port);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // As a URI component: letters, digits and - _ . ! ~ * ' ( ) stay.
    return base + QStringLiteral("project/") + QString::fromLatin1(QUrl::toPercentEncoding(trimmedSlug, "!*'()"))
        + QLatin1Char('/');
}

QString RemoteDevelopmentConfigService::serverDomainLabel() const
{
    const QString overview = overviewUrl();
    // Strict mode refuses a malformed URL where Qt's tolerant mode would try to repair it. The
    // scheme is checked as well because a relative URL such as "pc1/start" is valid to QUrl.
    const QUrl url(overview, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        throw core::AppException(QStringLiteral("Die Übersichts-URL ist ungültig: %1").arg(overview));
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    const int port = url.port(-1);
    QString label = url.scheme() + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
    if (port != -1 && port != defaultPort)
        label += QLatin1Char(':') + QString::number(port);
    return label;
}

QString RemoteDevelopmentConfigService::baseOverviewUrl() const
{
    if (m_networkAccess == RemoteDevelopmentNetworkAccess::cloud) {
        // The stored URL wins over one built from the host name. With neither, cloud mode goes on
        // to the address below, where clientHost() gives loopback.
        if (const QString url = core::trimmedOrEmpty(m_cloudOverviewUrl); !url.isEmpty())
            return url;
        if (const QString host = core::trimmedOrEmpty(m_cloudPublicHostname); !host.isEmpty())
            return fallbackCloudOverviewUrl(host);
    }
    // The overview page is served by the agent, hence agentPort and not a code-server port.
    return QStringLiteral("http://%1:%2/").arg(clientHost()).arg(agentPort);
}

QString RemoteDevelopmentConfigService::fallbackCloudOverviewUrl(const QString& host)
{
    if (host.contains(localDevelopmentGatewayDomain))
        return QStringLiteral("https://%1:%2/").arg(host).arg(core::requireEnvInt());
    return QStringLiteral("https://%1/").arg(host);
}

QString RemoteDevelopmentConfigService::withOverviewLanguage(const QString& url, const std::optional<QString>& language)
{
    const std::optional<QString> code = overviewLanguageCode(language);
    if (!code)
        return url;
    if (url.endsWith(QLatin1Char('?')) || url.endsWith(QLatin1Char('&')))
        return url + QStringLiteral("lang=") + *code;
    return url + (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QStringLiteral("lang=")
        + *code;
}

QMetaObject::Connection RemoteDevelopmentConfigService::onChanged(QObject* receiver, std::function<void()> callback)
{
    // With the receiver as context, Qt drops the connection when the receiver is destroyed, so the
    // callback may use it. The returned handle lets a caller disconnect earlier.
    return connect(this, &RemoteDevelopmentConfigService::changed, receiver, std::move(callback));
}

} // namespace corvane::remote

#include "moc_remote_development_config_service.cpp"
