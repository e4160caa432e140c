// The Linux build.

#include "host_platform.h"

namespace corvane::core {

Platform hostPlatform()
{
    return Platform::otherUnix;
}

} // namespace corvane::core
