#include "app/allocator.h"

#include <malloc.h>

namespace {

// glibc's own starting value: blocks from this size up are mapped on their own and go back to the
// system the moment they are freed.
constexpr int LargeBlockBytes = 128 * 1024;
// Each stream starts decoder and demuxer threads afresh; every new thread may be handed an arena
// of its own (up to eight per core), and an arena keeps what it once held.
constexpr int ArenaLimit = 2;

} // namespace

void TuneAllocatorForStreams() {
    // glibc raises the mapping threshold each time a mapped block is freed. After the first
    // stream's frames and packets go, the next stream's large buffers would come from the heaps
    // instead, and the space they leave stays with the program: memory climbs in steps with every
    // few channel switches. A fixed threshold stops the rise.
    mallopt(M_MMAP_THRESHOLD, LargeBlockBytes);
    mallopt(M_ARENA_MAX, ArenaLimit);
}
