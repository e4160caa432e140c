/*
 * Turns a connection state into text; the enum value indexes the name table, so both must keep the
 * same order.
 */
#include "remote_development_tunnel_connection_state.h"

namespace corvane::remote {

QString connectionStateText(RemoteDevelopmentTunnelConnectionState state)
{
    static const char* const names[] = { "disconnected", "connecting", "connected", "reconnecting" };
    return QStringLiteral("RemoteDevelopmentTunnelConnectionState.") + QLatin1String(names[int(state)]);
}

} // namespace corvane::remote
