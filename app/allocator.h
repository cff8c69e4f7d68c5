#pragma once

// Sets up the C library's allocator for a program that opens one stream after another. Must run
// first in main(), before any thread exists.
void TuneAllocatorForStreams();
