#include "live_heap.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// Of the sanitizer's allocator (its header does not come with GCC).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace corvane::testing {

qint64 liveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

} // namespace corvane::testing
