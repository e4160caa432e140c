#pragma once

#include <QtGlobal>

namespace corvane::testing {

// Bytes of heap memory in use by this process now (what is allocated and not
// freed; with AddressSanitizer, without the memory it holds back after a
// free).
qint64 liveHeapBytes();

// The most heap memory in use at any moment since the last resetHeapPeak().
// With AddressSanitizer every allocation and free counts, so that a peak
// inside one call (a message built and sent in one go) is seen too; without
// it, only what this function saw each time it was asked (ask it often).
qint64 heapPeakBytes();
void resetHeapPeak();

} // namespace corvane::testing
