// The screen watcher of the Wayland suite: copies the compositor's output each time it changes
// (screencopy's copy_with_damage) and prints one line a frame,
//
//   SECONDS DIGEST RECEIVED
//
// SECONDS the frame's time as the compositor gives it (CLOCK_MONOTONIC), DIGEST a 64-bit hash of
// its pixels, RECEIVED this tool's clock when the copy arrived. Lines are flushed at once, so a
// reader knows when the screen first showed a picture. Runs until killed.
#include "screencopy-unstable-v1-client.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <sys/mman.h>
#include <unistd.h>

// Repeats one cycle on a single thread: request a frame, learn its buffer layout, have it copied
// into shared memory, hash it and print. The frame callbacks only record what the compositor says,
// in a Copy or in bufferDone, and run inside wl_display_dispatch, which main calls in two waits:
// first for the layout, then for the finished copy. makeTarget belongs between them, because the
// copy needs a buffer of the offered layout. The three globals are bound during the first
// roundtrip and stay bound while the process runs.
static wl_shm* shm = nullptr;
static wl_output* output = nullptr;
static zwlr_screencopy_manager_v1* manager = nullptr;

static void global(void*, wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && !output) {
        // With several outputs, the first one announced is watched.
        output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 &&
               version >= 3) {
        // Version 3 brought buffer_done, which main waits for; an older manager leaves this null
        // and main exits.
        manager = static_cast<zwlr_screencopy_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 3));
    }
}

static void globalRemove(void*, wl_registry*, uint32_t) {}

// State of one capture. main makes a fresh one each pass, so flags of the last frame cannot end a
// wait early.
struct Copy {
    uint32_t format = 0, width = 0, height = 0, stride = 0;
    bool offered = false;  // a wl_shm buffer was offered for this frame
    bool ready = false, failed = false;
    double seconds = 0;
};

// One shm buffer, kept while the output keeps its size.
struct Target {
    wl_buffer* buffer = nullptr;
    void* data = nullptr;
    size_t size = 0;
    uint32_t format = 0, width = 0, height = 0, stride = 0;
};

static void onBuffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width,
                     uint32_t height, uint32_t stride) {
    auto* c = static_cast<Copy*>(data);
    c->format = format, c->width = width, c->height = height, c->stride = stride;
    c->offered = true;
}
// Empty, yet needed: libwayland aborts when an event arrives for a null listener slot.
static void onFlags(void*, zwlr_screencopy_frame_v1*, uint32_t) {}
static void onReady(void* data, zwlr_screencopy_frame_v1*, uint32_t secHi, uint32_t secLo,
                    uint32_t nsec) {
    auto* c = static_cast<Copy*>(data);
    // The seconds come as two 32-bit halves: secHi 1 and secLo 5 give 4294967301. The cast widens
    // secHi before the shift, which a 32-bit value could not hold.
    c->seconds = static_cast<double>((static_cast<uint64_t>(secHi) << 32) | secLo) + nsec * 1e-9;
    c->ready = true;
}
static void onFailed(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<Copy*>(data)->failed = true;
}
static void onDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
static void onDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}
static bool bufferDone = false;
static void onBufferDone(void*, zwlr_screencopy_frame_v1*) { bufferDone = true; }

// Makes t match the layout in c, or returns false when the memory cannot be had. An unchanged
// layout returns at once, so a steady output keeps one buffer and mapping for all its frames.
static bool makeTarget(Target& t, const Copy& c) {
    if (t.buffer && t.format == c.format && t.width == c.width && t.height == c.height &&
        t.stride == c.stride) {
        return true;
    }
    // The previous copy was ready before this pass began, so the compositor has finished writing
    // to the old buffer.
    if (t.buffer) {
        wl_buffer_destroy(t.buffer);
        munmap(t.data, t.size);
    }
    // Stride counts bytes a row, so 7680 by 1080 rows takes 8,294,400 bytes.
    t.size = static_cast<size_t>(c.stride) * c.height;
    int fd = memfd_create("screen_watch", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(t.size)) != 0) return false;
    t.data = mmap(nullptr, t.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (t.data == MAP_FAILED) return false;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(t.size));
    t.buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<int32_t>(c.width),
                                         static_cast<int32_t>(c.height),
                                         static_cast<int32_t>(c.stride), c.format);
    // The buffer keeps the pool's memory alive, and the mapping outlives the descriptor.
    // libwayland duplicated the descriptor when the request was queued, so closing ours is fine
    // even before it is sent.
    wl_shm_pool_destroy(pool);
    close(fd);
    t.format = c.format, t.width = c.width, t.height = c.height, t.stride = c.stride;
    return true;
}

// FNV-1a over 64-bit words: enough to tell two screens apart, fast enough for every frame.
static uint64_t digest(const Target& t) {
    uint64_t h = 1469598103934665603ull;
    const auto* p = static_cast<const unsigned char*>(t.data);
    for (uint32_t row = 0; row < t.height; ++row) {
        const unsigned char* line = p + static_cast<size_t>(row) * t.stride;
        // Steps by stride but hashes only the pixels, so row padding cannot change the digest: a
        // width of 1920 gives 7680 bytes, or 960 words.
        size_t bytes = static_cast<size_t>(t.width) * 4, i = 0;
        for (; i + 8 <= bytes; i += 8) {
            uint64_t word;
            std::memcpy(&word, line + i, 8);
            h = (h ^ word) * 1099511628211ull;
        }
    }
    return h;
}

// Reads the clock the frame times use, so RECEIVED minus SECONDS is the delay of the copy.
static double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "screen_watch: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener listener = {global, globalRemove};
    wl_registry_add_listener(registry, &listener, nullptr);
    wl_display_roundtrip(display);
    if (!manager || !shm || !output) {
        std::fprintf(stderr, "screen_watch: the compositor has no screencopy (version 3)\n");
        return 1;
    }
    static const zwlr_screencopy_frame_v1_listener frameListener = {
        onBuffer, onFlags, onReady, onFailed, onDamage, onDmabuf, onBufferDone};
    Target target;
    for (;;) {
        Copy copy;
        // Reset before the request, or the last frame's value would skip the wait for this layout.
        bufferDone = false;
        zwlr_screencopy_frame_v1* frame =
            zwlr_screencopy_manager_v1_capture_output(manager, 0, output);
        zwlr_screencopy_frame_v1_add_listener(frame, &frameListener, &copy);
        // Offers may come for several buffer kinds; buffer_done marks the end of the list. Each
        // dispatch also sends queued requests and blocks until events arrive.
        while (!bufferDone && !copy.failed) {
            if (wl_display_dispatch(display) < 0) return 1;
        }
        if (copy.failed || !copy.offered || !makeTarget(target, copy)) {
            std::fprintf(stderr, "screen_watch: the compositor offered no shared-memory copy\n");
            return 1;
        }
        // Waits until the output has changed since the last copy (the first copy is at once).
        zwlr_screencopy_frame_v1_copy_with_damage(frame, target.buffer);
        while (!copy.ready && !copy.failed) {
            if (wl_display_dispatch(display) < 0) return 1;
        }
        if (copy.failed) {
            std::fprintf(stderr, "screen_watch: a copy failed\n");
            return 1;
        }
        // Taken before hashing, so the digest's cost stays out of the time.
        double received = now();
        std::printf("%.6f %016llx %.6f\n", copy.seconds,
                    static_cast<unsigned long long>(digest(target)), received);
        std::fflush(stdout);
        // Destroyed while copy still exists, since the listener holds its address.
        zwlr_screencopy_frame_v1_destroy(frame);
    }
}
