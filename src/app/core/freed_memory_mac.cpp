// The macOS build: the system's malloc zones.

#include "freed_memory.h"

#include <malloc/malloc.h>

namespace corvane::core {

void returnFreedMemory()
{
    malloc_zone_pressure_relief(nullptr, 0);
}

} // namespace corvane::core
