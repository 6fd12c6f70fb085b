// The viewer's work per event, timed on the real code, each case next to a baseline that moves
// the same bytes with memcpy/memset. Prints, after the runs, a table of the medians, the ratio
// of each case to its baseline, the goal, and the heap allocations one operation makes.
//
// The timing goals depend on the machine and are only reported. What does not depend on it
// fails the run (exit status 1, each fault listed at the end): an allocation on a press without
// Shift or in a case that must not allocate, an operation or load that fails, a run skipped or
// left without its figure.
#include "alloc_count.h"
#include "state_open_bench.h"

#include "app/load_cycle.h"
#include "app/viewer.h"
#include "input/key_input.h"
#include "pixels/pixel_loops.h"
#include "platform/files.h"
#include "present/mode_view.h"
#include "present/overlay.h"
#include "present/titles.h"
#include "synthetic_vram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

// The widest and tallest selection the clamps allow at step 8.
constexpr int kLargestW = 384;
constexpr int kLargestH = 504;

// ---------------------------------------------------------------------------------------------
// Baseline: the bytes an operation has to read and write, moved by memcpy and memset.

// Memory areas of the baseline, one for each buffer or surface the real operation touches.
enum Area { File, Vram, Rgb24, Index, Overview, Mode, Palette, Titles, AreaCount };

// Rows of a copy: readBytes from each source row, writeBytes into each target row. Where more is
// written than read (an expansion), memcpy moves what is read and memset writes the rest; a
// stream with readBytes 0 is a plain fill. No operation here reads more than it writes.
struct Stream {
    Area from;
    int fromOffset;
    int fromPitch;
    Area to;
    int toOffset;
    int toPitch;
    int rows;
    int readBytes;
    int writeBytes;
};
using Traffic = std::vector<Stream>;

struct BaselineMemory {
    std::vector<Uint8> areas[AreaCount];
};

static BaselineMemory makeBaselineMemory() {
    BaselineMemory memory;
    const size_t sizes[AreaCount] = {
        static_cast<size_t>(kVramBytes),
        static_cast<size_t>(kVramBytes),
        static_cast<size_t>(kRgb24Bytes),
        static_cast<size_t>(4 * kLargestW) * kLargestH,
        static_cast<size_t>(kVramWidth) * 4 * kVramHeight,
        static_cast<size_t>(4 * kLargestW) * 4 * kVramHeight,
        4096,
        1024,
    };
    // Filled, so every page is mapped before anything is timed.
    for (int a = 0; a < AreaCount; ++a) memory.areas[a].assign(sizes[a], static_cast<Uint8>(a));
    return memory;
}

static void moveBytes(const Traffic& traffic, BaselineMemory& memory) {
    for (const Stream& s : traffic) {
        const Uint8* from = memory.areas[s.from].data() + s.fromOffset;
        Uint8* to = memory.areas[s.to].data() + s.toOffset;
        const size_t copied = static_cast<size_t>(std::min(s.readBytes, s.writeBytes));
        const size_t filled = static_cast<size_t>(s.writeBytes) - copied;
        for (int r = 0; r < s.rows; ++r) {
            Uint8* row = to + static_cast<size_t>(r) * s.toPitch;
            if (copied) std::memcpy(row, from + static_cast<size_t>(r) * s.fromPitch, copied);
            if (filled) std::memset(row + copied, 0x5A, filled);
        }
    }
    benchmark::ClobberMemory();
}

static long trafficBytes(const Traffic& traffic) {
    long total = 0;
    for (const Stream& s : traffic) total += static_cast<long>(s.rows) * (s.readBytes + s.writeBytes);
    return total;
}

// A rectangle of the VRAM image converted into the overview (2 bytes read, 4 written a pixel),
// cut to the image as SDL clips it.
static void addRepaint(Traffic& traffic, SDL_Rect area) {
    const SDL_Rect image = {0, 0, kVramWidth, kVramHeight};
    SDL_Rect clipped;
    if (!SDL_IntersectRect(&area, &image, &clipped)) return;
    traffic.push_back({Vram, clipped.y * kVramRowBytes + clipped.x * 2, kVramRowBytes, Overview,
                       clipped.y * 4096 + clipped.x * 4, 4096, clipped.h, clipped.w * 2,
                       clipped.w * 4});
}

static void addOverviewFill(Traffic& traffic, int x, int y, int rows, int pixels) {
    traffic.push_back({Overview, 0, 0, Overview, y * 4096 + x * 4, 4096, rows, 0, pixels * 4});
}

// The rectangle around the selection that a press repaints from the VRAM image.
static SDL_Rect selectionMargin(const ViewerState& v) {
    const WordRect& sel = v.view.selection;
    const int step = v.view.moveStep;
    return {sel.x - step, sel.y - step, sel.w + 2 * step, sel.h + 2 * step};
}

// drawOverview: the two margin repaints, the outline and, with a CLUT in use, its line.
static void addOverlay(Traffic& traffic, const ViewerState& v) {
    const WordRect& sel = v.view.selection;
    const int step = v.view.moveStep;
    const int clutStep = clutWidthFor(v.view.viewMode);
    const ClutMarker& m = v.view.clutMarker;
    addRepaint(traffic, selectionMargin(v));
    addRepaint(traffic, {m.x - clutStep, m.y - step, 2 * clutStep + 257, 2 * step + 1});
    addOverviewFill(traffic, sel.x, sel.y, 1, sel.w - 1);
    addOverviewFill(traffic, sel.x, sel.y + sel.h - 1, 1, sel.w - 1);
    addOverviewFill(traffic, sel.x, sel.y, sel.h, 1);
    addOverviewFill(traffic, sel.x + sel.w - 1, sel.y, sel.h, 1);
    if (v.view.useClut) addOverviewFill(traffic, m.x, m.y, 1, m.count);
}

// buildPalette and the blit's index-to-pixel table: the CLUT words (or nothing) into colours,
// the colours into SDL's palette, the 256-entry table built from it.
static void addPalette(Traffic& traffic, const ViewerState& v) {
    const int entries = v.view.viewMode == ViewMode::Bpp8 ? 256 : 16;
    traffic.push_back(
        {Vram, 0, 0, Palette, 0, 0, 1, v.view.useClut ? 2 * entries : 0, 4 * entries});
    traffic.push_back({Palette, 0, 0, Palette, 1024, 0, 1, 4 * entries, 4 * entries});
    traffic.push_back({Palette, 1024, 0, Palette, 2048, 0, 1, 1024, 1024});
}

// renderModeView: the selection read once and expanded into the indexed surface and into the
// Mode viewer's window surface at 4 bytes a pixel. Reading the indexed surface back is not
// counted: the view need not do it.
static void addIndexedView(Traffic& traffic, const ViewerState& v, int windowPitch) {
    const WordRect& sel = v.view.selection;
    const int width = (v.view.viewMode == ViewMode::Bpp4 ? 4 : 2) * sel.w;
    traffic.push_back({Vram, sel.y * kVramRowBytes + sel.x * 2, kVramRowBytes, Index, 0, width,
                       sel.h, 2 * sel.w, width});
    traffic.push_back({Mode, 0, 0, Mode, 0, windowPitch, sel.h, 0, 4 * width});
}

// A surface SDL creates is zero-filled: the indexed surface, or a new window surface.
static void addZeroFill(Traffic& traffic, Area area, int rows, int rowBytes) {
    traffic.push_back({area, 0, 0, area, 0, rowBytes, rows, 0, rowBytes});
}

static void addRgb24(Traffic& traffic) {
    // Pixel 681 ends at byte 2046, so 2047 bytes of each row are read.
    traffic.push_back({Vram, 0, kVramRowBytes, Rgb24, 0, kRgb24Pitch, kVramHeight,
                       3 * kRgb24Width + 1, kRgb24Pitch});
}

static void addWholeImage(Traffic& traffic, ViewMode mode, int windowPitch) {
    if (mode == ViewMode::Bpp15) {
        traffic.push_back({Vram, 0, kVramRowBytes, Mode, 0, windowPitch, kVramHeight,
                           kVramRowBytes, 4 * kVramWidth});
    } else {
        traffic.push_back({Rgb24, 0, kRgb24Pitch, Mode, 0, windowPitch, kVramHeight, kRgb24Pitch,
                           4 * kRgb24Width});
    }
}

// updateTitles: two zeroed title buffers and the CLUT text, and SDL's copy of each title.
static void addTitles(Traffic& traffic, const ViewerState& v) {
    traffic.push_back({Titles, 0, 0, Titles, 0, 0, 1, 0, 2 * 256 + 128});
    const int overviewLength =
        static_cast<int>(std::strlen(SDL_GetWindowTitle(v.screens.overviewWindow.get())));
    const int modeLength = static_cast<int>(std::strlen(SDL_GetWindowTitle(v.screens.modeWindow.get())));
    traffic.push_back({Titles, 0, 0, Titles, 640, 0, 1, overviewLength + 1, overviewLength + 1});
    traffic.push_back({Titles, 0, 0, Titles, 832, 0, 1, modeLength + 1, modeLength + 1});
}

// ---------------------------------------------------------------------------------------------
// The viewer under test, driven through its own handlers.

struct Bench {
    ViewerState viewer;
    bool nextRight = true;  // D and A alternate, so the selection keeps moving
    BaselineMemory memory;
    std::vector<std::string> faults;  // what fails the run, in the order found
};

static void addFault(Bench& b, const std::string& what) {
    if (std::find(b.faults.begin(), b.faults.end(), what) == b.faults.end()) b.faults.push_back(what);
}

static SDL_KeyboardEvent keyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod) {
    SDL_KeyboardEvent key;
    std::memset(&key, 0, sizeof key);
    key.type = type;
    key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    key.windowID = 1;
    key.keysym.sym = sym;
    key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    key.keysym.mod = mod;
    return key;
}

// A press or a release as the event loop hands it over, a failure recorded as the loop does.
static void press(ViewerState& v, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    const SDL_KeyboardEvent key = keyEvent(SDL_KEYDOWN, sym, mod);
    const KeyBinding binding = keyBindingFor(key.keysym, v.layoutCharacters);
    performIntent(v, intentOfKeyDown(binding, mod));
}

static void release(ViewerState& v, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    const SDL_KeyboardEvent key = keyEvent(SDL_KEYUP, sym, mod);
    const KeyBinding binding = keyBindingFor(key.keysym, v.layoutCharacters);
    performIntent(v, intentOfKeyUp(binding, mod));
}

static SDL_Keycode viewKey(ViewMode mode) {
    switch (mode) {
        case ViewMode::Bpp4: return SDLK_1;
        case ViewMode::Bpp8: return SDLK_2;
        case ViewMode::Bpp15: return SDLK_9;
        case ViewMode::Bpp24: break;
    }
    return SDLK_0;
}

static void enterView(ViewerState& v, ViewMode mode, bool clut) {
    release(v, viewKey(mode), clut ? KMOD_LSHIFT : KMOD_NONE);
}

static int modeWindowPitch(ViewerState& v) {
    SDL_Surface* surface = SDL_GetWindowSurface(v.screens.modeWindow.get());
    return surface ? surface->pitch : 0;
}

static bool viewerHealthy(const ViewerState& v) { return v.running && v.failure.empty(); }

struct Case {
    std::string name;
    double goal;  // largest ratio to the baseline that meets the goal; 0 when there is none
    bool allocationFree;
    std::function<void(Bench&)> prepare;     // brings the viewer into the case's view
    std::function<void(Bench&)> beforeEach;  // untimed step before each operation, or empty
    std::function<bool(Bench&)> operation;
    std::function<Traffic(Bench&)> traffic;  // what the operation has to move
};

static Traffic loadTraffic(Bench& b) {
    ViewerState& v = b.viewer;
    Traffic t;
    t.push_back({File, 0, 0, Vram, 0, 0, 1, kVramBytes, kVramBytes});  // the read from the cache
    t.push_back({Vram, 0, kVramRowBytes, Overview, 0, 4096, kVramHeight, kVramRowBytes,
                 4 * kVramWidth});
    addOverlay(t, v);
    addRgb24(t);
    if (isIndexedView(v.view.viewMode)) {
        addPalette(t, v);
        addIndexedView(t, v, modeWindowPitch(v));
    } else {
        addWholeImage(t, v.view.viewMode, modeWindowPitch(v));
    }
    return t;
}

static Traffic pressTraffic(Bench& b) {
    Traffic t;
    addOverlay(t, b.viewer);
    addPalette(t, b.viewer);
    addIndexedView(t, b.viewer, modeWindowPitch(b.viewer));
    return t;
}

static Traffic shiftPressTraffic(Bench& b) {
    Traffic t = pressTraffic(b);
    const SDL_Point size = modeViewSize(b.viewer.view.viewMode, b.viewer.view.selection);
    addZeroFill(t, Index, size.y, size.x);
    return t;
}

static Traffic switchTraffic(Bench& b) {
    ViewerState& v = b.viewer;
    Traffic t;
    const SDL_Point size = modeViewSize(v.view.viewMode, v.view.selection);
    const int pitch = modeWindowPitch(v);
    addZeroFill(t, Mode, size.y, pitch);  // the resized window's new surface
    if (isIndexedView(v.view.viewMode)) {
        addZeroFill(t, Index, size.y, size.x);
        addPalette(t, v);
        addOverlay(t, v);
        addIndexedView(t, v, pitch);
    } else {
        addWholeImage(t, v.view.viewMode, pitch);
        // Left an indexed view: its CLUT line is erased.
        if (v.view.viewMode == ViewMode::Bpp15) addOverlay(t, v);
    }
    addTitles(t, v);
    return t;
}

static const char* viewName(ViewMode mode) {
    switch (mode) {
        case ViewMode::Bpp4: return "4bpp";
        case ViewMode::Bpp8: return "8bpp";
        case ViewMode::Bpp15: return "15bpp";
        case ViewMode::Bpp24: break;
    }
    return "24bpp";
}

// The shown indexed view's unpack and copy alone, as renderModeView runs it.
static bool unpackSelection(ViewerState& v, const PixelLoops& loops) {
    const WordRect& sel = v.view.selection;
    const IndexPacking packing =
        v.view.viewMode == ViewMode::Bpp8 ? IndexPacking::Bytes : IndexPacking::Nibbles;
    SDL_Surface* target = SDL_GetWindowSurface(v.screens.modeWindow.get());
    return unpackIndexedAndCopy(
        planSurfaceCopies(loops, target), packing,
        v.screens.vramBuffer.get() + sel.y * kVramRowBytes + sel.x * 2, kVramRowBytes, 2 * sel.w,
        sel.h, indexSurfaceFor(v.screens, v.view.viewMode), target);
}

static std::vector<Case> makeCases() {
    std::vector<Case> cases;
    const ViewMode views[] = {ViewMode::Bpp4, ViewMode::Bpp8, ViewMode::Bpp15, ViewMode::Bpp24};

    for (ViewMode mode : views) {
        cases.push_back({std::string("load cycle ") + viewName(mode), 3.0, false,
                         [mode](Bench& b) { enterView(b.viewer, mode, false); }, nullptr,
                         [](Bench& b) { return reloadDump(b.viewer); }, loadTraffic});
    }

    auto rgb24Traffic = [](Bench&) {
        Traffic t;
        addRgb24(t);
        return t;
    };
    cases.push_back({"convertRgb24", 1.5, false, nullptr, nullptr,
                     [](Bench& b) {
                         b.viewer.screens.rgb24Surface.reset();
                         return convertRgb24(b.viewer);
                     },
                     rgb24Traffic});
    cases.push_back({"convertRgb24Pixels", 1.5, true, nullptr, nullptr,
                     [](Bench& b) {
                         b.viewer.screens.pixelLoops.convertRgb24Pixels(
                             b.viewer.screens.vramBuffer.get(), b.viewer.screens.rgb24Buffer.get());
                         benchmark::DoNotOptimize(b.viewer.screens.rgb24Buffer.get());
                         benchmark::ClobberMemory();
                         return true;
                     },
                     rgb24Traffic});

    for (ViewMode mode : {ViewMode::Bpp8, ViewMode::Bpp4}) {
        for (bool clut : {false, true}) {
            cases.push_back({std::string("press D/A ") + viewName(mode) + (clut ? " clut" : " gray"),
                             mode == ViewMode::Bpp8 ? 2.0 : 3.0, true,
                             [mode, clut](Bench& b) { enterView(b.viewer, mode, clut); }, nullptr,
                             [](Bench& b) {
                                 press(b.viewer, b.nextRight ? SDLK_d : SDLK_a);
                                 b.nextRight = !b.nextRight;
                                 return viewerHealthy(b.viewer);
                             },
                             pressTraffic});
        }
    }
    for (ViewMode mode : {ViewMode::Bpp8, ViewMode::Bpp4}) {
        cases.push_back({std::string("press Shift ") + viewName(mode), 0.0, false,
                         [mode](Bench& b) { enterView(b.viewer, mode, false); }, nullptr,
                         [](Bench& b) {
                             press(b.viewer, SDLK_LSHIFT, KMOD_LSHIFT);
                             return viewerHealthy(b.viewer);
                         },
                         shiftPressTraffic});
    }

    // The switches run round 1, 2, 9, 0: each is timed from the view before it in that round.
    const ViewMode from[] = {ViewMode::Bpp24, ViewMode::Bpp4, ViewMode::Bpp8, ViewMode::Bpp15};
    for (int i = 0; i < 4; ++i) {
        const ViewMode target = views[i], previous = from[i];
        cases.push_back({std::string("switch ") + viewName(previous) + " -> " + viewName(target),
                         0.0, false, [previous](Bench& b) { enterView(b.viewer, previous, false); },
                         [previous](Bench& b) { enterView(b.viewer, previous, false); },
                         [target](Bench& b) {
                             enterView(b.viewer, target, false);
                             return viewerHealthy(b.viewer);
                         },
                         switchTraffic});
    }

    // The loops that have a vector form, at every level this CPU runs: what the presses and
    // loads would cost on a CPU that has only that level. Each runs in the state of the press
    // it belongs to (largest selection).
    const int best = static_cast<int>(availableKernelLevel());
    for (int level = 0; level <= best; ++level) {
        const PixelLoops loops = choosePixelLoops(static_cast<KernelLevel>(level));
        const std::string suffix = std::string(" [") + kernelLevelName(loops.level) + "]";
        cases.push_back({"margin repaint" + suffix, 0.0, true,
                         [](Bench& b) { enterView(b.viewer, ViewMode::Bpp8, false); }, nullptr,
                         [loops](Bench& b) {
                             SDL_Rect area = selectionMargin(b.viewer), target = area;
                             SDL_Surface* overview = b.viewer.screens.overviewSurface;
                             return copySurface(planSurfaceCopies(loops, overview),
                                                b.viewer.screens.vramSurface.get(), &area, overview,
                                                &target) == 0;
                         },
                         [](Bench& b) {
                             Traffic t;
                             addRepaint(t, selectionMargin(b.viewer));
                             return t;
                         }});
        for (ViewMode mode : {ViewMode::Bpp8, ViewMode::Bpp4}) {
            cases.push_back({std::string("unpack ") + viewName(mode) + suffix, 0.0, true,
                             [mode](Bench& b) { enterView(b.viewer, mode, false); }, nullptr,
                             [loops](Bench& b) { return unpackSelection(b.viewer, loops); },
                             [](Bench& b) {
                                 Traffic t;
                                 addIndexedView(t, b.viewer, modeWindowPitch(b.viewer));
                                 return t;
                             }});
        }
        cases.push_back({"convertRgb24Pixels" + suffix, 0.0, true, nullptr, nullptr,
                         [loops](Bench& b) {
                             loops.convertRgb24Pixels(b.viewer.screens.vramBuffer.get(),
                                                      b.viewer.screens.rgb24Buffer.get());
                             benchmark::DoNotOptimize(b.viewer.screens.rgb24Buffer.get());
                             benchmark::ClobberMemory();
                             return true;
                         },
                         rgb24Traffic});
    }

    cases.push_back({"updateTitles", 0.0, false,
                     [](Bench& b) { enterView(b.viewer, ViewMode::Bpp8, true); }, nullptr,
                     [](Bench& b) {
                         updateTitles(b.viewer.screens.overviewWindow.get(), b.viewer.screens.modeWindow.get(),
                                      b.viewer.view);
                         return true;
                     },
                     [](Bench& b) {
                         Traffic t;
                         addTitles(t, b.viewer);
                         return t;
                     }});
    return cases;
}

// ---------------------------------------------------------------------------------------------
// Allocation counts, taken apart from the timing.

struct CaseFigures {
    Traffic traffic;
    double allocsTotal = 0;  // per operation
    double allocsSdl = 0;
    double pageFaults = 0;  // minor faults per operation: memory the kernel had to map afresh
    double medianNs = 0;
    double baselineNs = 0;
};

constexpr int kCountedOperations = 16;

static long minorFaults() {
    rusage usage;
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt : 0;
}

static CaseFigures measureCase(const Case& c, Bench& b) {
    CaseFigures figures;
    if (c.prepare) c.prepare(b);
    if (!viewerHealthy(b.viewer)) addFault(b, c.name + ": getting into the case failed: " + b.viewer.failure);
    // One operation first: the blits' lookup tables are built on first use.
    if (c.beforeEach) c.beforeEach(b);
    int failedOperations = c.operation(b) ? 0 : 1;
    figures.traffic = c.traffic(b);
    unsigned long total = 0, sdl = 0;
    long faults = 0;
    for (int i = 0; i < kCountedOperations; ++i) {
        if (c.beforeEach) c.beforeEach(b);
        const AllocationCounts before = allocationCounts();
        const long faultsBefore = minorFaults();
        if (!c.operation(b)) ++failedOperations;
        faults += minorFaults() - faultsBefore;
        const AllocationCounts after = allocationCounts();
        total += after.total - before.total;
        sdl += after.sdl - before.sdl;
    }
    figures.allocsTotal = static_cast<double>(total) / kCountedOperations;
    figures.allocsSdl = static_cast<double>(sdl) / kCountedOperations;
    figures.pageFaults = static_cast<double>(faults) / kCountedOperations;
    if (failedOperations > 0) {
        addFault(b, c.name + ": " + std::to_string(failedOperations) + " of " +
                        std::to_string(kCountedOperations + 1) + " counted operations failed: " +
                        b.viewer.failure);
    }
    if (c.allocationFree && total > 0) {
        char text[160];
        std::snprintf(text, sizeof text, "%s: %g allocations per operation (%g of them SDL's), none allowed",
                      c.name.c_str(), figures.allocsTotal, figures.allocsSdl);
        addFault(b, text);
    }
    return figures;
}

// What a reload allocates, part by part: reopening the dump, and the load cycle itself next to
// what creating the two surface records over the buffers costs at the same point (the old
// records just freed, as the reload leaves them).
struct LoadBreakdown {
    double reopen;
    double loadCycle;
    double surfaceRecords;
};

static LoadBreakdown measureLoadParts(Bench& b) {
    ViewerState& v = b.viewer;
    LoadBreakdown parts = {0, 0, 0};
    enterView(v, ViewMode::Bpp15, false);
    for (int i = 0; i < kCountedOperations; ++i) {
        freeImageSurfaces(v.screens);

        AllocationCounts before = allocationCounts();
        layVramSurface(v.screens);
        v.screens.rgb24Surface.reset(SDL_CreateRGBSurfaceFrom(
            v.screens.rgb24Buffer.get(), kRgb24Width, kVramHeight, 8 * kRgb24Source.bytesPerPixel,
            kRgb24Pitch, kRgb24Source.rmask, kRgb24Source.gmask, kRgb24Source.bmask, 0));
        parts.surfaceRecords += allocationCounts().total - before.total;
        freeImageSurfaces(v.screens);

        before = allocationCounts();
        std::FILE* file = openDumpFile(v.inputPath.c_str());
        parts.reopen += allocationCounts().total - before.total;
        before = allocationCounts();
        if (!file || !runLoadCycle(v, file)) {
            addFault(b, "a reload's allocations: the load failed: " + v.failure);
            break;
        }
        parts.loadCycle += allocationCounts().total - before.total;
    }
    parts.reopen /= kCountedOperations;
    parts.loadCycle /= kCountedOperations;
    parts.surfaceRecords /= kCountedOperations;
    return parts;
}

// Every press without Shift in every view must allocate nothing; the one exception is Backquote,
// which rewrites the titles, and SDL keeps a copy of each title that changed: at most one
// allocation of SDL's per window and press. Prints the table of counts per press; each pair
// that breaks the rule is a fault of the run.
static void sweepPressAllocations(Bench& b) {
    struct Key {
        const char* name;
        SDL_Keycode sym;
        Uint16 mod;
    };
    const Key keys[] = {
        {"A", SDLK_a, 0},          {"D", SDLK_d, 0},          {"W", SDLK_w, 0},
        {"S", SDLK_s, 0},          {"Ctrl+D", SDLK_d, KMOD_LCTRL}, {"Up", SDLK_UP, 0},
        {"Down", SDLK_DOWN, 0},    {"Left", SDLK_LEFT, 0},    {"Right", SDLK_RIGHT, 0},
        {"Backquote", SDLK_BACKQUOTE, 0}, {"Enter", SDLK_RETURN, 0},
        {"Ctrl", SDLK_LCTRL, KMOD_LCTRL}, {"X (unbound)", SDLK_x, 0},
    };
    struct View {
        const char* name;
        ViewMode mode;
        bool clut;
    };
    const View views[] = {{"4bpp gray", ViewMode::Bpp4, false}, {"4bpp clut", ViewMode::Bpp4, true},
                          {"8bpp gray", ViewMode::Bpp8, false}, {"8bpp clut", ViewMode::Bpp8, true},
                          {"15bpp", ViewMode::Bpp15, false},    {"24bpp", ViewMode::Bpp24, false}};
    std::printf("\nAllocations per press without Shift (presses of each key, once the view is up):\n");
    std::printf("| %-11s |", "key");
    for (const View& view : views) std::printf(" %-9s |", view.name);
    std::printf("\n|-------------|");
    for (size_t i = 0; i < sizeof views / sizeof views[0]; ++i) std::printf("-----------|");
    std::printf("\n");
    int allocating = 0, breaking = 0;
    for (const Key& key : keys) {
        std::printf("| %-11s |", key.name);
        for (const View& view : views) {
            enterView(b.viewer, view.mode, view.clut);
            press(b.viewer, key.sym, key.mod);
            const AllocationCounts before = allocationCounts();
            for (int i = 0; i < kCountedOperations; ++i) press(b.viewer, key.sym, key.mod);
            const AllocationCounts after = allocationCounts();
            const unsigned long total = after.total - before.total, sdl = after.sdl - before.sdl;
            const double perPress = static_cast<double>(total) / kCountedOperations;
            const double sdlPerPress = static_cast<double>(sdl) / kCountedOperations;
            if (perPress > 0) ++allocating;
            const bool titleCopies = key.sym == SDLK_BACKQUOTE && total == sdl &&
                                     total <= 2u * kCountedOperations;
            if (!viewerHealthy(b.viewer)) {
                addFault(b, std::string("press of ") + key.name + " in the " + view.name +
                                " view: the viewer failed: " + b.viewer.failure);
            } else if (total > 0 && !titleCopies) {
                ++breaking;
                char text[160];
                std::snprintf(text, sizeof text,
                              "press of %s in the %s view: %g allocations per press (%g of them "
                              "SDL's), none allowed",
                              key.name, view.name, perPress, sdlPerPress);
                addFault(b, text);
            }
            char cell[32];
            std::snprintf(cell, sizeof cell, "%g (%g)", perPress, sdlPerPress);
            std::printf(" %-9s |", cell);
        }
        std::printf("\n");
    }
    // Back to the step of a plain press for anything that runs after.
    press(b.viewer, SDLK_x);
    std::printf("%d of the (key, view) pairs above allocate on a press without Shift, %d of them "
                "beyond the title copies a Backquote press may make.\n",
                allocating, breaking);
}

// ---------------------------------------------------------------------------------------------
// Timing and the table.

static void timeCase(benchmark::State& state, const Case& c, Bench& b) {
    if (c.prepare) c.prepare(b);
    for (auto _ : state) {
        if (c.beforeEach) {
            state.PauseTiming();
            c.beforeEach(b);
            state.ResumeTiming();
        }
        if (!c.operation(b)) {
            addFault(b, c.name + ": an operation failed in a timed run: " + b.viewer.failure);
            state.SkipWithError(("the viewer failed: " + b.viewer.failure).c_str());
            break;
        }
    }
}

static void timeBaseline(benchmark::State& state, const Traffic& traffic, Bench& b) {
    for (auto _ : state) moveBytes(traffic, b.memory);
    state.SetBytesProcessed(state.iterations() * trafficBytes(traffic));
}

// Google Benchmark hands its results to a reporter object; this one also keeps each median.
struct MedianReporter : benchmark::ConsoleReporter {
    explicit MedianReporter(std::map<std::string, double>& medians) : medians(medians) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A single repetition has no aggregates; its one run is then the figure.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if ((!median && !single) || run.error_occurred) continue;
            medians[run.run_name.function_name] =
                run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double>& medians;
};

static std::string baselineName(const std::string& name) { return name + " [baseline]"; }

static void printTable(const std::vector<Case>& cases, const std::vector<CaseFigures>& figures,
                       const LoadBreakdown& load, int repetitions) {
    std::printf("\nMedians of %d repetitions; ratio = case / baseline moving the same bytes.\n",
                repetitions > 0 ? repetitions : 1);
    std::printf("Pixel loops: %s, the best this CPU runs; the cases marked [level] force one.\n",
                kernelLevelName(availableKernelLevel()));
    std::printf("Allocations and minor page faults are per operation; allocations count every heap "
                "allocation (SDL's in brackets).%s\n\n",
                countsEveryAllocation() ? "" : " Only SDL's could be counted in this build.");
    std::printf("| %-33s | %6s | %5s | %-4s | %10s | %11s | %8s | %-13s | %6s |\n", "case",
                "ratio", "goal", "met", "case us", "baseline us", "MB moved", "allocs (SDL)",
                "faults");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n", std::string(35, '-').c_str(),
                std::string(8, '-').c_str(), std::string(7, '-').c_str(),
                std::string(6, '-').c_str(), std::string(12, '-').c_str(),
                std::string(13, '-').c_str(), std::string(10, '-').c_str(),
                std::string(15, '-').c_str(), std::string(8, '-').c_str());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const CaseFigures& f = figures[i];
        const double ratio = f.baselineNs > 0 ? f.medianNs / f.baselineNs : 0;
        const bool allocationsMet = !c.allocationFree || f.allocsTotal == 0;
        const bool timed = f.medianNs > 0 && f.baselineNs > 0;
        char goal[16] = "-";
        const char* met = allocationsMet ? "-" : "no";
        if (c.goal > 0) {
            std::snprintf(goal, sizeof goal, "%.1fx", c.goal);
            met = !timed ? "-" : ratio <= c.goal && allocationsMet ? "yes" : "no";
        }
        char allocs[32];
        std::snprintf(allocs, sizeof allocs, "%g (%g)", f.allocsTotal, f.allocsSdl);
        char ratioText[16] = "-", caseText[16] = "not run", baselineText[16] = "not run";
        if (timed) {
            std::snprintf(ratioText, sizeof ratioText, "%.2fx", ratio);
            std::snprintf(caseText, sizeof caseText, "%.2f", f.medianNs / 1000);
            std::snprintf(baselineText, sizeof baselineText, "%.2f", f.baselineNs / 1000);
        }
        std::printf("| %-33s | %6s | %5s | %-4s | %10s | %11s | %8.2f | %-13s | %6g |\n",
                    c.name.c_str(), ratioText, goal, met, caseText, baselineText,
                    trafficBytes(f.traffic) / 1e6, allocs, f.pageFaults);
    }
    std::printf("\nA reload's allocations by part: reopening the dump %g; the load cycle %g, where "
                "creating the two surface records alone takes %g.\n",
                load.reopen, load.loadCycle, load.surfaceRecords);
}

int main(int argc, char** argv) {
    // Before anything reaches SDL, so every allocation of SDL's goes through the counter.
    installSdlAllocationCounter();
    // Window surfaces from the offscreen driver: no X server in the figures.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);

    // Defaults that the command line can override: medians over interleaved repetitions.
    std::vector<char*> args(argv, argv + argc);
    char repetitionsFlag[] = "--benchmark_repetitions=9";
    char interleaveFlag[] = "--benchmark_enable_random_interleaving=true";
    char aggregatesFlag[] = "--benchmark_report_aggregates_only=true";
    char minTimeFlag[] = "--benchmark_min_time=0.1";
    args.insert(args.begin() + 1, {repetitionsFlag, interleaveFlag, aggregatesFlag, minTimeFlag});
    int benchArgc = static_cast<int>(args.size());
    // Read before Initialize takes the flags out; the last one given counts, as there.
    int repetitions = 0;
    bool filtered = false;
    for (int i = 1; i < benchArgc; ++i) {
        if (std::strncmp(args[i], "--benchmark_repetitions=", 24) == 0) {
            repetitions = std::atoi(args[i] + 24);
        }
        if (std::strncmp(args[i], "--benchmark_filter", 18) == 0) filtered = true;
    }
    args.push_back(nullptr);
    benchmark::Initialize(&benchArgc, args.data());
    if (benchmark::ReportUnrecognizedArguments(benchArgc, args.data())) return 2;

    char dir[] = "/tmp/vramview-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("vramview_bench: mkdtemp");
        return 1;
    }
    const std::string dumpPath = std::string(dir) + "/vram.bin";
    if (!writeFileBytes(dumpPath, makeDemoVram())) {
        std::fprintf(stderr, "vramview_bench: cannot write %s\n", dumpPath.c_str());
        return 1;
    }

    Bench b;
    b.memory = makeBaselineMemory();
    char program[] = "vramview";
    std::vector<char> pathArg(dumpPath.begin(), dumpPath.end());
    pathArg.push_back('\0');
    char* viewerArgv[] = {program, pathArg.data(), nullptr};
    if (!startViewer(b.viewer, 2, viewerArgv).up) {
        std::fprintf(stderr, "vramview_bench: the viewer did not start: %s\n",
                     b.viewer.failure.c_str());
        teardownViewer(b.viewer);
        return 1;
    }
    // The largest selection, made in the 15 BPP view; D and A then only move it.
    for (int i = 0; i < kLargestW / 8; ++i) press(b.viewer, SDLK_d, KMOD_LSHIFT);
    for (int i = 0; i < kLargestH / 8; ++i) press(b.viewer, SDLK_s, KMOD_LSHIFT);
    press(b.viewer, SDLK_a);
    if (b.viewer.view.selection.w != kLargestW || b.viewer.view.selection.h != kLargestH) {
        std::fprintf(stderr, "vramview_bench: selection is %dx%d, not %dx%d\n",
                     b.viewer.view.selection.w, b.viewer.view.selection.h, kLargestW, kLargestH);
        teardownViewer(b.viewer);
        return 1;
    }

    const std::vector<Case> cases = makeCases();
    std::vector<CaseFigures> figures;
    for (const Case& c : cases) figures.push_back(measureCase(c, b));
    const LoadBreakdown load = measureLoadParts(b);

    const std::vector<StateOpen> stateOpens = makeStateOpens(dir, b.faults);
    registerStateOpens(stateOpens, b.faults);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case* c = &cases[i];
        const Traffic* traffic = &figures[i].traffic;
        benchmark::RegisterBenchmark(c->name.c_str(), [c, &b](benchmark::State& state) {
            timeCase(state, *c, b);
        })->UseRealTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(baselineName(c->name).c_str(),
                                     [traffic, &b](benchmark::State& state) {
                                         timeBaseline(state, *traffic, b);
                                     })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }

    std::map<std::string, double> medians;
    MedianReporter reporter(medians);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (size_t i = 0; i < cases.size(); ++i) {
        figures[i].medianNs = medians[cases[i].name];
        figures[i].baselineNs = medians[baselineName(cases[i].name)];
    }
    printTable(cases, figures, load, repetitions);
    printStateOpenTable(stateOpens, medians);
    // A case or baseline without a figure was skipped (an error, or a run that never ended);
    // a filter on the command line leaves out what it does not match, and that is no fault.
    if (!filtered) {
        for (size_t i = 0; i < cases.size(); ++i) {
            if (figures[i].medianNs <= 0) addFault(b, cases[i].name + ": no timed run");
            if (figures[i].baselineNs <= 0) addFault(b, baselineName(cases[i].name) + ": no timed run");
        }
    }
    sweepPressAllocations(b);

    teardownViewer(b.viewer);
    unlink(dumpPath.c_str());
    for (const StateOpen& open : stateOpens) unlink(open.path.c_str());
    rmdir(dir);
    std::printf("\nChecked (fail the run): no allocation on a press without Shift (Backquote: "
                "SDL's title copies only), none in the cases that must not allocate, no failed "
                "operation or load, no skipped run. Reported only: the ratios and their goals.\n");
    if (b.faults.empty()) {
        std::printf("vramview_bench: all checks passed\n");
        return 0;
    }
    for (const std::string& fault : b.faults) std::printf("FAILED: %s\n", fault.c_str());
    std::printf("vramview_bench: %zu check(s) failed\n", b.faults.size());
    return 1;
}
