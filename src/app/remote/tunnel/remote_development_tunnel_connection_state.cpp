#include "remote_development_tunnel_connection_state.h"

namespace corvane::remote {

QString connectionStateText(RemoteDevelopmentTunnelConnectionState state)
{
    QString name;
    switch (state) {
    case RemoteDevelopmentTunnelConnectionState::disconnected:
        name = QStringLiteral("disconnected");
        break;
    case RemoteDevelopmentTunnelConnectionState::connecting:
        name = QStringLiteral("connecting");
        break;
    case RemoteDevelopmentTunnelConnectionState::connected:
        name = QStringLiteral("connected");
        break;
    case RemoteDevelopmentTunnelConnectionState::reconnecting:
        name = QStringLiteral("reconnecting");
        break;
    }
    return QStringLiteral("RemoteDevelopmentTunnelConnectionState.") + name;
}

} // namespace corvane::remote
