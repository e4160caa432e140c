#pragma once

#include <QString>

namespace corvane::remote {

// The state of the gateway tunnel's connection.
enum class RemoteDevelopmentTunnelConnectionState { disconnected, connecting, connected, reconnecting };

// "RemoteDevelopmentTunnelConnectionState." followed by the value's name.
QString connectionStateText(RemoteDevelopmentTunnelConnectionState state);

} // namespace corvane::remote
