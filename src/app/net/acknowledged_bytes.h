#pragma once

#include <QtGlobal>

#include <optional>

namespace corvane::net {

// What the system knows of the bytes sent on a TCP connection.
struct AcknowledgedBytes {
    qint64 acknowledged = 0; // taken by the peer, since the connection began
    qint64 queued = 0; // handed to the system, not yet taken by the peer
};

// For a connected TCP socket's descriptor; none where the system does not
// tell.
std::optional<AcknowledgedBytes> acknowledgedBytes(qintptr descriptor);

} // namespace corvane::net
