// A virtual pointer for the Wayland suite: one device on the compositor's seat for as long as
// it runs (a client binds its wl_pointer once, so no event comes before it has one), driven by
// lines on standard input, each answered with "ok" once the compositor has handled it:
//
//   pointer_tool WIDTH HEIGHT       (the output layout's logical size)
//   move X Y | press N | release N  (N: 1 left, 2 middle, 3 right)
#include "virtual-pointer-unstable-v1-client.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <linux/input-event-codes.h>

// Turns text steps into virtual pointer requests. The registry callback fills these two globals
// during the first roundtrip, and main then creates the device from them. Each step is sent as one
// request plus a frame, and a roundtrip must succeed before the answer goes out, so the caller can
// send its next step knowing the last was processed. End of input destroys the device and exits
// with 0; an unknown step exits with 2.
static wl_seat* seat = nullptr;
static zwlr_virtual_pointer_manager_v1* manager = nullptr;

static void global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    // The first seat announced is kept; later ones are ignored.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

// Removals are ignored, but the listener still needs a function here, as libwayland aborts on an
// event whose handler is null.
static void globalRemove(void*, wl_registry*, uint32_t) {}

static uint32_t now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Milliseconds, cut to 32 bits: 12 s and 345678901 ns give 12345. The value wraps after about
    // 49.7 days.
    return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

static uint32_t buttonCode(int number) {
    // Every number other than 1 and 2 becomes the right button.
    return number == 1 ? BTN_LEFT : number == 2 ? BTN_MIDDLE : BTN_RIGHT;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const uint32_t width = static_cast<uint32_t>(std::atoi(argv[1]));
    const uint32_t height = static_cast<uint32_t>(std::atoi(argv[2]));
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "pointer_tool: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener listener = {global, globalRemove};
    wl_registry_add_listener(registry, &listener, nullptr);
    // The globals arrive as events, so manager and seat are set only once this roundtrip has
    // dispatched them.
    wl_display_roundtrip(display);
    if (!manager) {
        std::fprintf(stderr, "pointer_tool: the compositor has no virtual pointer protocol\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);
    std::printf("ok\n");
    // Standard output to a pipe is fully buffered; without the flush a caller waiting for the
    // answer would hang.
    std::fflush(stdout);

    char line[128];
    while (std::fgets(line, sizeof line, stdin)) {
        int x = 0, y = 0, number = 0;
        if (std::sscanf(line, "move %d %d", &x, &y) == 2) {
            // The position is a fraction of the given extent: 960 540 in a 1920 by 1080 layout is
            // its centre.
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), static_cast<uint32_t>(x),
                                                    static_cast<uint32_t>(y), width, height);
        } else if (std::sscanf(line, "press %d", &number) == 1) {
            zwlr_virtual_pointer_v1_button(pointer, now(), buttonCode(number),
                                           WL_POINTER_BUTTON_STATE_PRESSED);
        } else if (std::sscanf(line, "release %d", &number) == 1) {
            zwlr_virtual_pointer_v1_button(pointer, now(), buttonCode(number),
                                           WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            std::fprintf(stderr, "pointer_tool: unknown step %s", line);
            return 2;
        }
        // The frame marks the preceding request as one complete group of pointer events.
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "pointer_tool: the compositor closed the connection\n");
            return 1;
        }
        std::printf("ok\n");
        std::fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    // Sends the buffered destroy request and waits until it is handled before the connection
    // closes.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
