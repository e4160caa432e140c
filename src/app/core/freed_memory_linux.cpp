// The Linux build: the GNU C library's heap.

#include "freed_memory.h"

#include <malloc.h>

namespace corvane::core {

void returnFreedMemory()
{
    malloc_trim(0);
}

} // namespace corvane::core
