#pragma once

#include "remote/config/remote_development_network_access.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace corvane::remote {

// How this computer is reached for remote development, as the main window
// and the remote-development section read and change it.
// RemoteDevelopmentConfigService is the app's.
class NetworkAccessSetting {
public:
    virtual ~NetworkAccessSetting() = default;

    virtual RemoteDevelopmentNetworkAccess networkAccess() const = 0;
    virtual QCoro::Task<> setNetworkAccess(RemoteDevelopmentNetworkAccess access) = 0;
    virtual QCoro::Task<> setCloudPublicHostname(QString hostname) = 0;
    virtual QCoro::Task<> setCloudOverviewUrl(QString url) = 0;
    // May raise for a stored URL they cannot read.
    virtual QString overviewUrl(const std::optional<QString>& language = std::nullopt) const = 0;
    virtual QString serverDomainLabel() const = 0;
    // Calls back after every change while the receiver lives.
    virtual QMetaObject::Connection onChanged(QObject* receiver, std::function<void()> callback) = 0;
};

} // namespace corvane::remote
