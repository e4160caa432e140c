// The macOS build.

#include "host_platform.h"

namespace corvane::core {

Platform hostPlatform()
{
    return Platform::macOs;
}

} // namespace corvane::core
