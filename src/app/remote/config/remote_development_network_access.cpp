/*
 * Converts the network access setting to and from its name; the reverse lookup compares against
 * the forward one, so the spelling lives in one place.
 */
#include "remote_development_network_access.h"

namespace corvane::remote {

QString networkAccessName(RemoteDevelopmentNetworkAccess access)
{
    switch (access) {
    case RemoteDevelopmentNetworkAccess::localhost:
        return QStringLiteral("localhost");
    case RemoteDevelopmentNetworkAccess::allInterfaces:
        return QStringLiteral("allInterfaces");
    case RemoteDevelopmentNetworkAccess::cloud:
        break;
    }
    // Also the result for a value outside the enum, so the name is never empty.
    return QStringLiteral("cloud");
}

std::optional<RemoteDevelopmentNetworkAccess> networkAccessFromName(const QString& name)
{
    // A value missing from this list would have a name that cannot be read back.
    for (const RemoteDevelopmentNetworkAccess access : { RemoteDevelopmentNetworkAccess::localhost,
             RemoteDevelopmentNetworkAccess::allInterfaces, RemoteDevelopmentNetworkAccess::cloud }) {
        if (networkAccessName(access) == name)
            return access;
    }
    return std::nullopt;
}

} // namespace corvane::remote
