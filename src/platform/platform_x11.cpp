// The window calls on POSIX systems whose SDL has an X11 driver: the event wait on the X
// connection, the frame, the docks' struts and a window's real place read from the server, and
// the raise that leaves the focus alone. When SDL runs another driver (offscreen, Wayland) they
// do what SDL alone does.
#include "platform/platform_frame.h"

#include <SDL_loadso.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <cerrno>
#include <cstring>

#include <poll.h>

// The X connection and window of a viewer's window; false when SDL does not draw it through X11.
static bool x11WindowOf(SDL_Window* window, Display*& display, Window& xwindow) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return true;
}

// The X connection of the viewer's windows, or null when SDL does not draw them through X11.
static Display* x11DisplayOf(SDL_Window* window) {
    Display* display = nullptr;
    Window xwindow = None;
    return x11WindowOf(window, display, xwindow) ? display : nullptr;
}

// The Xlib calls the frame needs, taken from the libX11 that SDL itself loads at run time, so the
// viewer adds no library of its own to the ones it needs.
struct Xlib {
    void* library = SDL_LoadObject("libX11.so.6");
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&XGetWindowProperty) getWindowProperty = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XQueryTree) queryTree = nullptr;
    decltype(&XGetGeometry) getGeometry = nullptr;
    decltype(&XTranslateCoordinates) translateCoordinates = nullptr;
    decltype(&XRaiseWindow) raiseWindow = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype(&XSetErrorHandler) setErrorHandler = nullptr;
    decltype(&XSync) sync = nullptr;

    Xlib() {
        if (!library) return;
        load(internAtom, "XInternAtom");
        load(getWindowProperty, "XGetWindowProperty");
        load(free, "XFree");
        load(queryTree, "XQueryTree");
        load(getGeometry, "XGetGeometry");
        load(translateCoordinates, "XTranslateCoordinates");
        load(raiseWindow, "XRaiseWindow");
        load(flush, "XFlush");
        load(getWindowAttributes, "XGetWindowAttributes");
        load(setErrorHandler, "XSetErrorHandler");
        load(sync, "XSync");
    }
    ~Xlib() {
        if (library) SDL_UnloadObject(library);
    }
    Xlib(const Xlib&) = delete;
    Xlib& operator=(const Xlib&) = delete;

    template <typename Function>
    void load(Function& function, const char* name) {
        function = reinterpret_cast<Function>(SDL_LoadFunction(library, name));
        if (!function) complete = false;
    }
    bool complete = true;
    bool usable() const { return library && complete; }
};

// The library and its calls, looked up by the first call that needs them and kept for the rest
// of the process: a lookup that cannot change, not state of the viewer's.
static const Xlib& xlib() {
    static const Xlib library;
    return library;
}

// Up to wanted values of a window's CARDINAL property of format 32; how many it has, 0 when none.
static int readCardinals(const Xlib& x, Display* display, Window window, const char* name,
                         long* values, int wanted) {
    Atom property = x.internAtom(display, name, True);
    if (property == None) return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (x.getWindowProperty(display, window, property, 0, wanted, False, XA_CARDINAL, &type,
                            &format, &count, &remaining, &data) != Success) {
        return 0;
    }
    int got = 0;
    if (type == XA_CARDINAL && format == 32) {
        got = static_cast<int>(count < static_cast<unsigned long>(wanted) ? count : wanted);
        // Xlib hands format 32 as long
        for (int i = 0; i < got; ++i) values[i] = reinterpret_cast<const long*>(data)[i];
    }
    if (data) x.free(data);
    return got;
}

// _NET_FRAME_EXTENTS read from the server itself: SDL only learns it from an event, which may
// still be queued when the Mode viewer is placed.
static bool readFrameExtents(const Xlib& x, Display* display, Window window,
                             FrameBorders& borders) {
    long values[4];
    if (readCardinals(x, display, window, "_NET_FRAME_EXTENTS", values, 4) != 4) return false;
    borders = {static_cast<int>(values[2]), static_cast<int>(values[0]),
               static_cast<int>(values[3]), static_cast<int>(values[1])};
    return true;
}

// A manager that announces no extents (i3) still reparents the window into its frame: the
// frame is the client's ancestor just below the root, and the borders are what it adds.
static FrameBorders measureFrame(const Xlib& x, Display* display, Window client) {
    Window root = None, parent = client, frame = client;
    for (;;) {
        Window* children = nullptr;
        unsigned int count = 0;
        if (!x.queryTree(display, frame, &root, &parent, &children, &count)) return {0, 0, 0, 0};
        if (children) x.free(children);
        if (parent == root || parent == None) break;
        frame = parent;
    }
    if (frame == client) return {0, 0, 0, 0};
    int fx = 0, fy = 0, cx = 0, cy = 0;
    unsigned int fw = 0, fh = 0, fb = 0, cw = 0, ch = 0, cb = 0, depth = 0;
    Window child = None;
    if (!x.getGeometry(display, frame, &root, &fx, &fy, &fw, &fh, &fb, &depth) ||
        !x.getGeometry(display, client, &root, &cx, &cy, &cw, &ch, &cb, &depth) ||
        !x.translateCoordinates(display, client, frame, 0, 0, &cx, &cy, &child)) {
        return {0, 0, 0, 0};
    }
    const int edge = static_cast<int>(fb);
    return {cy + edge, cx + edge, static_cast<int>(fh) + edge - cy - static_cast<int>(ch),
            static_cast<int>(fw) + edge - cx - static_cast<int>(cw)};
}

FrameBorders frameBordersOf(SDL_Window* window) {
    Display* display = nullptr;
    Window xwindow = None;
    if (!x11WindowOf(window, display, xwindow)) return driverFrameBorders(window);
    const Xlib& x = xlib();
    if (!x.usable()) return driverFrameBorders(window);
    FrameBorders borders = {0, 0, 0, 0};
    if (readFrameExtents(x, display, xwindow, borders)) return borders;
    return measureFrame(x, display, xwindow);
}

// A window found by the walk may be gone before the next request about it reaches the server;
// the error that answers it must not end the process, as Xlib's default handler would.
static int ignoreXError(Display*, XErrorEvent*) { return 0; }

// A dock's reserved edges, as _NET_WM_STRUT_PARTIAL gives them or _NET_WM_STRUT across whole
// edges; false when the window reserves none.
static bool readStrut(const Xlib& x, Display* display, Window window, SDL_Point screen,
                      DockStrut& strut) {
    long v[12];
    const int count = readCardinals(x, display, window, "_NET_WM_STRUT_PARTIAL", v, 12);
    if (count < 12) {
        if (readCardinals(x, display, window, "_NET_WM_STRUT", v, 4) != 4) return false;
        const long whole[8] = {0, screen.y - 1, 0, screen.y - 1, 0, screen.x - 1, 0, screen.x - 1};
        for (int i = 0; i < 8; ++i) v[4 + i] = whole[i];
    }
    // A CARDINAL is unsigned; no screen is a million pixels across.
    auto field = [&v](int i) { return static_cast<int>(v[i] < 0 || v[i] > 1 << 20 ? 0 : v[i]); };
    strut = {field(0), field(1), field(2),  field(3),  field(4),  field(5),
             field(6), field(7), field(8),  field(9),  field(10), field(11)};
    return strut.left || strut.right || strut.top || strut.bottom;
}

// The struts of the shown windows below window, down to depth levels: a reparenting manager
// puts a dock inside a frame of its own, one level down.
static void collectStruts(const Xlib& x, Display* display, Window window, int depth,
                          SDL_Point screen, std::vector<DockStrut>& struts) {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!x.queryTree(display, window, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!x.getWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable) {
            continue;
        }
        DockStrut strut;
        if (readStrut(x, display, children[i], screen, strut)) {
            struts.push_back(strut);
        } else if (depth > 1) {
            collectStruts(x, display, children[i], depth - 1, screen, struts);
        }
    }
    if (children) x.free(children);
}

bool readDockStruts(SDL_Window* window, std::vector<DockStrut>& struts, SDL_Point& screenSize) {
    Display* display = nullptr;
    Window xwindow = None;
    if (!x11WindowOf(window, display, xwindow)) return false;
    const Xlib& x = xlib();
    if (!x.usable()) return false;
    Window root = None;
    int wx = 0, wy = 0;
    unsigned int ww = 0, wh = 0, border = 0, depth = 0;
    if (!x.getGeometry(display, xwindow, &root, &wx, &wy, &ww, &wh, &border, &depth)) return false;
    long area[4];
    if (readCardinals(x, display, root, "_NET_WORKAREA", area, 4) == 4) return false;
    if (!x.getGeometry(display, root, &root, &wx, &wy, &ww, &wh, &border, &depth)) return false;
    screenSize = {static_cast<int>(ww), static_cast<int>(wh)};
    struts.clear();
    x.sync(display, False);  // earlier requests' errors go to the handler they were made under
    const XErrorHandler previous = x.setErrorHandler(ignoreXError);
    collectStruts(x, display, root, 2, screenSize, struts);
    x.sync(display, False);
    x.setErrorHandler(previous);
    return true;
}

bool readClientPlace(SDL_Window* window, SDL_Point& at) {
    Display* display = nullptr;
    Window xwindow = None;
    if (!x11WindowOf(window, display, xwindow)) return false;
    const Xlib& x = xlib();
    if (!x.usable()) return false;
    Window child = None;
    int rootX = 0, rootY = 0;
    if (!x.translateCoordinates(display, xwindow, DefaultRootWindow(display), 0, 0, &rootX,
                                &rootY, &child)) {
        return false;
    }
    at = {rootX, rootY};
    return true;
}

void raiseWithoutFocus(SDL_Window* window) {
    Display* display = nullptr;
    Window xwindow = None;
    if (!x11WindowOf(window, display, xwindow)) return;
    const Xlib& x = xlib();
    if (!x.usable()) return;
    // SDL_RaiseWindow would also activate it, and a focus change makes SDL replay held keys.
    x.raiseWindow(display, xwindow);
    x.flush(display);
}

bool waitForEvent(SDL_Window* window, SDL_Event& event) {
    // When an event arrives while SDL_WaitEvent blocks on X11 (SDL 2.26), SDL sends a wake-up
    // message to its newest window on a second X connection of its own. Nothing orders that
    // connection against this one: when the event ends the run (Escape, a close), the server
    // may destroy the window first, the message fails with BadWindow, and Xlib's default
    // handler ends the process as SDL_Quit closes that connection. A poll never sends one,
    // so the viewer polls and blocks on the connection itself.
    if (Display* display = x11DisplayOf(window)) {
        for (;;) {
            if (SDL_PollEvent(&event)) return true;
            // The poll flushed the requests and read all that had come; Xlib may still have
            // queued events since (SDL's focus handling makes a round trip after reading).
            if (QLength(display) > 0) continue;
            pollfd connection = {ConnectionNumber(display), POLLIN, 0};
            if (poll(&connection, 1, -1) < 0 && errno != EINTR) {
                SDL_SetError("waiting on the X connection: %s", std::strerror(errno));
                return false;
            }
        }
    }
    return waitForDriverEvent(window, event);
}

