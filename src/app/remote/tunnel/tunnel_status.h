#pragma once

#include "remote_development_tunnel_connection_state.h"

#include <QMetaObject>

#include <functional>

class QObject;

namespace corvane::remote {

// The gateway tunnel's state as the remote-development section shows it.
// RemoteDevelopmentTunnelService is the app's.
class TunnelStatus {
public:
    virtual ~TunnelStatus() = default;

    virtual RemoteDevelopmentTunnelConnectionState connectionState() const = 0;
    // Calls back after every change while the receiver lives.
    virtual QMetaObject::Connection onConnectionChanged(QObject* receiver, std::function<void()> callback) = 0;
};

} // namespace corvane::remote
