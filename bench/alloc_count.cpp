// Allocation counting. The C library's entry points are replaced in this executable, which
// also catches SDL, operator new and stdio; SDL's own hooks tell its share apart. The counters
// have to be process-wide: an allocator hook has no caller to hand them to.
#include "alloc_count.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace {
std::atomic<unsigned long> totalCount{0};
std::atomic<unsigned long> sdlCount{0};

void countOne() { totalCount.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

#if defined(__GLIBC__) && !defined(VRAMVIEW_BENCH_NO_LIBC_HOOK)
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
    countOne();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    countOne();
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    countOne();
    return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
void* memalign(size_t alignment, size_t size) {
    countOne();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    countOne();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    countOne();
    void* block = __libc_memalign(alignment, size);
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}
}

static void* rawMalloc(size_t size) { return __libc_malloc(size); }
static void* rawCalloc(size_t count, size_t size) { return __libc_calloc(count, size); }
static void* rawRealloc(void* block, size_t size) { return __libc_realloc(block, size); }
static void rawFree(void* block) { __libc_free(block); }
bool countsEveryAllocation() { return true; }
#else
// The sanitizers own malloc: only SDL's allocations are seen, counted by the hooks below.
static void* rawMalloc(size_t size) { return std::malloc(size); }
static void* rawCalloc(size_t count, size_t size) { return std::calloc(count, size); }
static void* rawRealloc(void* block, size_t size) { return std::realloc(block, size); }
static void rawFree(void* block) { std::free(block); }
bool countsEveryAllocation() { return false; }
#endif

// SDL's hooks call the raw allocator, so an SDL allocation is counted once in the total.
static void* SDLCALL sdlMalloc(size_t size) {
    sdlCount.fetch_add(1, std::memory_order_relaxed);
    countOne();
    return rawMalloc(size);
}
static void* SDLCALL sdlCalloc(size_t count, size_t size) {
    sdlCount.fetch_add(1, std::memory_order_relaxed);
    countOne();
    return rawCalloc(count, size);
}
static void* SDLCALL sdlRealloc(void* block, size_t size) {
    sdlCount.fetch_add(1, std::memory_order_relaxed);
    countOne();
    return rawRealloc(block, size);
}
static void SDLCALL sdlFree(void* block) { rawFree(block); }

void installSdlAllocationCounter() {
    SDL_SetMemoryFunctions(sdlMalloc, sdlCalloc, sdlRealloc, sdlFree);
}

AllocationCounts allocationCounts() {
    return {totalCount.load(std::memory_order_relaxed), sdlCount.load(std::memory_order_relaxed)};
}
