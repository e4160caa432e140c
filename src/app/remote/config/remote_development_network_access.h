#pragma once

#include <QString>

#include <optional>

namespace corvane::remote {

// How this computer is reached for remote development: from this computer
// only, from the local network under its host name, or through the Corvane
// gateway under a public host name. Stored by its name.
enum class RemoteDevelopmentNetworkAccess { localhost, allInterfaces, cloud };

QString networkAccessName(RemoteDevelopmentNetworkAccess access);
// The value whose name is exactly the text (case counts); none otherwise.
std::optional<RemoteDevelopmentNetworkAccess> networkAccessFromName(const QString& name);

} // namespace corvane::remote
