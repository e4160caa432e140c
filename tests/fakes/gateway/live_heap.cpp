/*
 * Measures the process's heap use and its peak since a reset, as a baseline plus the largest
 * growth seen. With AddressSanitizer, allocation hooks feed the growth; otherwise heapPeakBytes()
 * samples the allocator itself. The counters are atomics because allocations can come from any
 * thread.
 */
#include "live_heap.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// Of the sanitizer's allocator (its header does not come with GCC).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, std::size_t), void (*freeHook)(const volatile void*));
#else
#include <malloc.h>
#endif

namespace corvane::testing {

namespace {

// What was in use at the last reset, and the growth since then: now and at
// its most.
std::atomic<qint64> atReset { 0 };
std::atomic<qint64> growth { 0 };
std::atomic<qint64> mostGrowth { 0 };

void noteGrowth(qint64 bytes)
{
    const qint64 now = growth.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    qint64 most = mostGrowth.load(std::memory_order_relaxed);
    // A failed exchange loads the current peak into most, so the loop ends as soon as another
    // thread has stored a higher one.
    while (now > most && !mostGrowth.compare_exchange_weak(most, now, std::memory_order_relaxed)) {
    }
}

#if defined(__SANITIZE_ADDRESS__)
void onMalloc(const volatile void*, std::size_t size)
{
    noteGrowth(qint64(size));
}

void onFree(const volatile void* pointer)
{
    noteGrowth(-qint64(__sanitizer_get_allocated_size(pointer)));
}

void installHooks()
{
    // The static makes the first reset install the hooks and later ones skip it.
    [[maybe_unused]] static const int installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
}
#endif

} // namespace

qint64 liveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps on their own are counted in hblkhd, so both fields are needed.
    return qint64(info.uordblks + info.hblkhd);
#endif
}

qint64 heapPeakBytes()
{
#if !defined(__SANITIZE_ADDRESS__)
    const qint64 now = liveHeapBytes() - atReset.load(std::memory_order_relaxed);
    // Passes on the difference to the last sample. After a reset at 100, a sample of 130 adds 30;
    // a later one of 110 adds -20, and the peak stays 130.
    noteGrowth(now - growth.load(std::memory_order_relaxed));
#endif
    return atReset.load(std::memory_order_relaxed) + mostGrowth.load(std::memory_order_relaxed);
}

void resetHeapPeak()
{
#if defined(__SANITIZE_ADDRESS__)
    installHooks();
#endif
    growth.store(0, std::memory_order_relaxed);
    // Starting from 0 means the peak never falls below the baseline, even if memory is only freed
    // after the reset.
    mostGrowth.store(0, std::memory_order_relaxed);
    atReset.store(liveHeapBytes(), std::memory_order_relaxed);
}

} // namespace corvane::testing
