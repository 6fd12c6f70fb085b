// Heap allocations counted while the benchmark runs: all of the process's, and SDL's share.
#pragma once

struct AllocationCounts {
    unsigned long total;  // every malloc, calloc, realloc and aligned allocation
    unsigned long sdl;    // those made through SDL_malloc and its siblings
};

// Routes SDL's allocator through the counter. Must run before the first SDL call.
void installSdlAllocationCounter();

AllocationCounts allocationCounts();

// False when the C library's allocator could not be wrapped (a sanitizer build), so `total`
// holds only SDL's allocations.
bool countsEveryAllocation();
