#pragma once

namespace corvane::core {

// Gives memory that the allocator holds free back to the system: the C
// library keeps what was freed in its heap for later allocations, which
// after many sockets with large buffers stays resident long after they are
// gone. For after large releases; cheap when little is free (the build picks
// the file that defines it).
void returnFreedMemory();

} // namespace corvane::core
