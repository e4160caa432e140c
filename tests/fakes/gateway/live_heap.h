#pragma once

#include <QtGlobal>

namespace corvane::testing {

// Bytes of heap memory in use by this process now (what is allocated and not
// freed; with AddressSanitizer, without the memory it holds back after a
// free).
qint64 liveHeapBytes();

} // namespace corvane::testing
