#include "app/allocator.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SanitizerAllocator = true;
#else
constexpr bool SanitizerAllocator = false;
#endif
#else
constexpr bool SanitizerAllocator = false;
#endif

size_t MappedBytes() {
    return mallinfo2().hblkhd;
}

// A stream's frame buffers are large blocks that come and go with every channel. Each time, they
// must be mapped on their own and go back to the system when freed, not settle in the heap.
TEST(Allocator, LargeBlocksGoBackToTheSystemWithEveryStream) {
    if (SanitizerAllocator)
        GTEST_SKIP() << "the sanitizer's allocator replaces the C library's";
    TuneAllocatorForStreams();
    constexpr size_t frame = 1280 * 720 * 3 / 2;
    for (int stream = 0; stream < 3; ++stream) {
        SCOPED_TRACE(stream);
        const size_t before = MappedBytes();
        auto* block = static_cast<unsigned char*>(std::malloc(frame));
        ASSERT_NE(block, nullptr);
        std::memset(block, stream, frame);
        EXPECT_GE(MappedBytes(), before + frame);
        std::free(block);
        EXPECT_EQ(MappedBytes(), before);
    }
}

} // namespace
