/*
 * Gives an empty optional for every descriptor, without looking at it.
 */
#include "acknowledged_bytes.h"

namespace corvane::net {

std::optional<AcknowledgedBytes> acknowledgedBytes(qintptr)
{
    return std::nullopt;
}

} // namespace corvane::net
