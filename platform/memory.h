#pragma once

namespace platform {

// Hands the pages of freed memory back to the system. The allocator keeps what a program has
// freed for its next use, which is right for the many small strings of everyday work but leaves
// a long list's reading (hundreds of megabytes of parts, all freed at once) counted against the
// program for the rest of its life.
void ReturnFreedMemory();

} // namespace platform
