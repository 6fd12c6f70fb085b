// vramview_storm: drives a seeded storm of random events through the viewer's real dispatch on
// SDL's offscreen video driver and checks the viewer after every one of them.
//
//   vramview_storm [--events N] [--seed S] [--shards K] [--require-limits]
//
// The events are shared among K processes (2 by default), each with its own viewer and the seed
// S + k. --require-limits fails the run unless every limit of the selection and the marker was
// reached at least once.
//
// Events: presses and releases of bound and unbound keys with random Shift, Ctrl, Alt, GUI and
// lock modifiers; pointer motion inside and outside both windows with Ctrl held or not; drops of
// files and text; window events other than close; SDL_QUIT and other events the viewer ignores;
// and Enter releases, each reloading a dump that is rewritten between them (cut to random
// lengths, given save-state magics, or left as it was). The dump is deleted once at the end,
// which must end the run with exit code 1.
//
// After each event the viewer is compared with a model of its rules kept here (selection, CLUT
// marker, view, flags, steps, the loaded image), its invariants are checked (ranges, alignment,
// indexed surface and Mode viewer sizes), and both titles are parsed back and compared with the
// state they were last set from. Prints the seed, the counts and the violations; exits non-zero
// on any violation.
#include "app/viewer.h"
#include "colour_model.h"
#include "settings_model.h"
#include "synthetic_vram.h"
#include "view_invariants.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr size_t kImageBytes = 1048576;
constexpr size_t kEpsxeOffset = 2569183;
constexpr size_t kNoPsxOffset = 2658416;

// ---------------------------------------------------------------------------------------------
// The model of the settings (settings_model.h), fed the storm's SDL key events.

ModelKey modelKeyOf(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_ESCAPE: return ModelKey::Escape;
        case SDLK_a: return ModelKey::A;
        case SDLK_d: return ModelKey::D;
        case SDLK_w: return ModelKey::W;
        case SDLK_s: return ModelKey::S;
        case SDLK_UP: return ModelKey::Up;
        case SDLK_DOWN: return ModelKey::Down;
        case SDLK_LEFT: return ModelKey::Left;
        case SDLK_RIGHT: return ModelKey::Right;
        case SDLK_BACKQUOTE: return ModelKey::Backquote;
        default: return ModelKey::Other;
    }
}

bool shiftIn(Uint16 mod) { return (mod & KMOD_SHIFT) != 0; }
bool ctrlIn(Uint16 mod) { return (mod & KMOD_CTRL) != 0; }

bool modelPress(Model& m, SDL_Keycode sym, Uint16 mod, Model& titled) {
    return modelPress(m, modelKeyOf(sym), shiftIn(mod), ctrlIn(mod), titled);
}

// Returns true for Enter, which asks for a reload and does nothing else.
bool modelRelease(Model& m, SDL_Keycode sym, Uint16 mod, Model& titled) {
    if (sym == SDLK_RETURN) return true;
    int digit = -1;
    switch (sym) {
        case SDLK_0: digit = 0; break;
        case SDLK_1: digit = 1; break;
        case SDLK_2: digit = 2; break;
        case SDLK_9: digit = 9; break;
        default: break;
    }
    modelRelease(m, digit, shiftIn(mod), titled);
    return false;
}

// What the dump on disk holds: the first `length` bytes of a template, whose first bytes may
// differ from the template's (a magic in the wrong case).
struct DumpOnDisk {
    const std::vector<Uint8>* source = nullptr;
    size_t length = 0;
    Uint8 head[5] = {};
};

// The reader's rules: a five-byte magic moves the image to its offset; the file's bytes from
// there, at most 1 MiB, replace the start of the image and the rest stays as it was.
void modelLoad(Model& m, std::vector<Uint8>& vram, const DumpOnDisk& dump) {
    size_t offset = 0;
    if (dump.length >= 5 && std::memcmp(dump.head, "ePSXe", 5) == 0) offset = kEpsxeOffset;
    if (dump.length >= 5 && std::memcmp(dump.head, "NO$PS", 5) == 0) offset = kNoPsxOffset;
    if (dump.length > offset) {
        const size_t n = dump.length - offset < kImageBytes ? dump.length - offset : kImageBytes;
        std::memcpy(vram.data(), dump.source->data() + offset, n);
        if (offset == 0) std::memcpy(vram.data(), dump.head, n < 5 ? n : 5);
    }
    modelDrawOverview(m);
    if (indexed(m.mode)) m.count = entriesOf(m.mode);
}

// ---------------------------------------------------------------------------------------------
// Titles as the state they were set from gives them.

const char* modeTitleFor(const Model& t) {
    switch (t.mode) {
        case ViewMode::Bpp4:
            return t.useClut ? "4 BPP mode CLUT "
                             : t.grayReversed ? "4 BPP mode grayscale reversed "
                                              : "4 BPP mode grayscale ";
        case ViewMode::Bpp8:
            return t.useClut ? "8 BPP mode CLUT "
                             : t.grayReversed ? "8 BPP mode grayscale reversed "
                                              : "8 BPP mode grayscale ";
        case ViewMode::Bpp15: return "15 BPP mode ";
        case ViewMode::Bpp24: break;
    }
    return "24 BPP (MDEC) mode ";
}

Uint32 offsetOf(int x, int y) {
    return (static_cast<Uint32>(y) * 1024u + static_cast<Uint32>(x)) * 2u;
}

struct Titles {
    bool updated = false;  // false until the first refresh: the titles of start-up
    Model from;            // the state the last refresh read
    bool readout = false;  // the Mode viewer's title is a pointer readout
    int readoutX = 0, readoutY = 0;
    bool dirty = true;     // a title-setting event happened since the last full parse
    std::string lastOverview, lastMode;  // the titles as that parse found them
};

// Parses the overview title back and compares every field with the state it was set from.
bool checkOverviewTitle(const char* title, const Titles& t, std::string& why) {
    if (!t.updated) {
        if (std::strcmp(title, "VRAM overview") == 0) return true;
        why = std::string("overview title before any refresh: '") + title + "'";
        return false;
    }
    const Model& m = t.from;
    int x, y, w, h, used = -1;
    unsigned offset;
    if (std::sscanf(title, "(X:%d, Y:%d, Offset:0x%X) [W:%d, H:%d] %n", &x, &y, &offset, &w, &h,
                    &used) != 5 ||
        used < 0 || title[used - 1] != ' ') {
        why = std::string("overview title does not parse: '") + title + "'";
        return false;
    }
    if (x != m.sel.x || y != m.sel.y || w != m.sel.w || h != m.sel.h ||
        offset != offsetOf(m.sel.x, m.sel.y)) {
        why = std::string("overview title '") + title + "' is not the selection";
        return false;
    }
    const char* clut = title + used;
    if (indexed(m.mode) && m.useClut) {
        int cx, cy, end = -1;
        unsigned coffset;
        if (std::sscanf(clut, "CLUT(X:%d, Y:%d, Offset:0x%X)%n", &cx, &cy, &coffset, &end) != 3 ||
            end < 0 || clut[end] != '\0' || cx != m.markerX || cy != m.markerY ||
            coffset != offsetOf(m.markerX, m.markerY)) {
            why = std::string("overview title '") + title + "' does not end with the CLUT marker";
            return false;
        }
    } else if (*clut != '\0') {
        why = std::string("overview title '") + title + "' has a CLUT text without a CLUT";
        return false;
    }
    // The fields are padded to three decimal and five hexadecimal digits.
    char padded[160];
    std::snprintf(padded, sizeof padded, "(X:%03d, Y:%03d, Offset:0x%05X) [W:%03d, H:%03d] ",
                  m.sel.x, m.sel.y, offsetOf(m.sel.x, m.sel.y), m.sel.w, m.sel.h);
    if (std::strncmp(title, padded, std::strlen(padded)) != 0) {
        why = std::string("overview title '") + title + "' is not padded as '" + padded + "'";
        return false;
    }
    return true;
}

bool checkModeTitle(const char* title, const Titles& t, std::string& why) {
    if (t.readout) {
        int x, y, end = -1;
        unsigned offset;
        if (std::sscanf(title, "X:%d, Y:%d, Offset:0x%X%n", &x, &y, &offset, &end) != 3 ||
            end < 0 || title[end] != '\0' || x != t.readoutX || y != t.readoutY ||
            offset != offsetOf(t.readoutX, t.readoutY)) {
            char expected[80];
            std::snprintf(expected, sizeof expected, "X:%d, Y:%d", t.readoutX, t.readoutY);
            why = std::string("pointer readout '") + title + "' where " + expected + " was due";
            return false;
        }
        return true;
    }
    const char* expected = t.updated ? modeTitleFor(t.from) : "Mode viewer";
    if (std::strcmp(title, expected) == 0) return true;
    why = std::string("Mode viewer title '") + title + "' where '" + expected + "' was due";
    return false;
}

// ---------------------------------------------------------------------------------------------
// The run.

struct Counts {
    Uint32 edges = 0;  // the limits reached (Edge bits)
    long events = 0, presses = 0, releases = 0, motions = 0, readouts = 0, drops = 0,
         windowEvents = 0, quits = 0, others = 0, reloads = 0, escapes = 0, violations = 0;
};

// The limits the storm must have driven the viewer to, each in at least one event.
enum Edge : Uint32 {
    kMinWidth = 1u << 0, kMaxWidth = 1u << 1, kMinHeight = 1u << 2, kMaxHeight = 1u << 3,
    kLeft = 1u << 4, kRight = 1u << 5, kTop = 1u << 6, kBottom = 1u << 7,
    kMarkerLeft = 1u << 8, kMarkerRight16 = 1u << 9, kMarkerRight256 = 1u << 10,
    kMarkerRightNoPalette = 1u << 11, kMarkerTop = 1u << 12, kMarkerBottom = 1u << 13,
    kClut4 = 1u << 14, kClut8 = 1u << 15, kReversed4 = 1u << 16, kReversed8 = 1u << 17,
    kView24 = 1u << 18, kMaxBoth4 = 1u << 19, kStepOneAtMaxHeight = 1u << 20,
    kAllEdges = (1u << 21) - 1,
};
const char* const kEdgeNames[] = {
    "w 64", "w 384", "h 64", "h 504", "x 0", "x 1024-w", "y 0", "y 512-h", "marker x 0",
    "marker x 1008", "marker x 768", "marker x 1024 before any palette", "marker y 0",
    "marker y 511", "4 BPP CLUT", "8 BPP CLUT", "4 BPP reversed", "8 BPP reversed", "24 BPP",
    "4 BPP at 384 x 504", "step 1 at h 504"};

Uint32 edgesOf(const ViewerState& st) {
    const WordRect& r = st.view.selection;
    const ClutMarker& m = st.view.clutMarker;
    Uint32 e = 0;
    if (r.w == 64) e |= kMinWidth;
    if (r.w == 384) e |= kMaxWidth;
    if (r.h == 64) e |= kMinHeight;
    if (r.h == 504) e |= kMaxHeight;
    if (r.x == 0) e |= kLeft;
    if (r.x == 1024 - r.w) e |= kRight;
    if (r.y == 0) e |= kTop;
    if (r.y == 512 - r.h) e |= kBottom;
    if (m.x == 0) e |= kMarkerLeft;
    if (m.x == 1008 && m.count == 16) e |= kMarkerRight16;
    if (m.x == 768 && m.count == 256) e |= kMarkerRight256;
    if (m.x == 1024 && m.count == 0) e |= kMarkerRightNoPalette;
    if (m.y == 0) e |= kMarkerTop;
    if (m.y == 511) e |= kMarkerBottom;
    if (st.view.useClut) e |= st.view.viewMode == ViewMode::Bpp4 ? kClut4 : kClut8;
    if (st.view.grayReversed && !st.view.useClut && st.view.viewMode == ViewMode::Bpp4) {
        e |= kReversed4;
    }
    if (st.view.grayReversed && !st.view.useClut && st.view.viewMode == ViewMode::Bpp8) {
        e |= kReversed8;
    }
    if (st.view.viewMode == ViewMode::Bpp24) e |= kView24;
    if (st.view.viewMode == ViewMode::Bpp4 && r.w == 384 && r.h == 504) e |= kMaxBoth4;
    if (st.view.moveStep == 1 && r.h == 504) e |= kStepOneAtMaxHeight;
    return e;
}

struct Storm {
    ViewerState state;
    Uint32 edges = 0;
    Model model;
    std::vector<Uint8> vram = std::vector<Uint8>(kImageBytes, 0);  // the image the rules give
    Titles titles;
    Counts counts;
    std::mt19937 random;
    std::string dir, path;
    // Templates the dump is cut from: a raw image with bytes past it, and both save states.
    std::vector<Uint8> raw, epsxe, nopsx;
    std::string lastEvent;
};

Uint32 below(Storm& s, Uint32 n) { return std::uniform_int_distribution<Uint32>(0, n - 1)(s.random); }
bool chance(Storm& s, int percent) { return static_cast<int>(below(s, 100)) < percent; }

void report(Storm& s, const std::string& why) {
    ++s.counts.violations;
    if (s.counts.violations <= 20) {
        std::printf("violation after event %ld (%s): %s\n", s.counts.events, s.lastEvent.c_str(),
                    why.c_str());
    }
}

// The model and the state must agree; on a disagreement the model takes the state's values, so
// one fault is counted once rather than after every later event.
void compareWithModel(Storm& s) {
    ViewerState& st = s.state;
    Model& m = s.model;
    char why[300];
    const bool same = st.view.selection.x == m.sel.x && st.view.selection.y == m.sel.y &&
                      st.view.selection.w == m.sel.w && st.view.selection.h == m.sel.h &&
                      st.view.clutMarker.x == m.markerX && st.view.clutMarker.y == m.markerY &&
                      st.view.clutMarker.count == m.count && st.view.viewMode == m.mode &&
                      st.view.useClut == m.useClut && st.view.grayReversed == m.grayReversed &&
                      st.view.moveStep == m.moveStep && clutStepOf(st.view) == m.clutStep &&
                      st.running == m.running;
    if (same) return;
    std::snprintf(why, sizeof why,
                  "state {%d,%d,%d,%d} marker (%d,%d,%d) mode %x clut %d rev %d step %d/%d run %d"
                  " where the rules give {%d,%d,%d,%d} (%d,%d,%d) %x %d %d %d/%d %d",
                  st.view.selection.x, st.view.selection.y, st.view.selection.w,
                  st.view.selection.h, st.view.clutMarker.x, st.view.clutMarker.y,
                  st.view.clutMarker.count, static_cast<unsigned>(st.view.viewMode),
                  st.view.useClut, st.view.grayReversed, st.view.moveStep, clutStepOf(st.view),
                  st.running, m.sel.x, m.sel.y, m.sel.w, m.sel.h, m.markerX, m.markerY, m.count,
                  static_cast<unsigned>(m.mode), m.useClut, m.grayReversed, m.moveStep, m.clutStep,
                  m.running);
    report(s, why);
    m.sel = st.view.selection;
    m.markerX = st.view.clutMarker.x;
    m.markerY = st.view.clutMarker.y;
    m.count = st.view.clutMarker.count;
    m.mode = st.view.viewMode;
    m.useClut = st.view.useClut;
    m.grayReversed = st.view.grayReversed;
    m.moveStep = st.view.moveStep;
    m.clutStep = clutStepOf(st.view);
    m.running = st.running;
}

// After an event that sets a title, both are parsed back; after any other event they must be
// the texts they were, which costs two string comparisons.
void checkTitles(Storm& s) {
    const char* overview = SDL_GetWindowTitle(s.state.screens.overviewWindow.get());
    const char* mode = SDL_GetWindowTitle(s.state.screens.modeWindow.get());
    Titles& t = s.titles;
    if (!t.dirty) {
        if (t.lastOverview != overview || t.lastMode != mode) {
            report(s, std::string("titles changed on an event that sets none: '") + overview +
                          "' and '" + mode + "'");
            t.lastOverview = overview, t.lastMode = mode;
        }
        return;
    }
    std::string why;
    if (!checkOverviewTitle(overview, t, why)) report(s, why);
    else if (!checkModeTitle(mode, t, why)) report(s, why);
    t.lastOverview = overview;
    t.lastMode = mode;
    t.dirty = false;
}

// The shown indexed surface's palette: the CLUT at the marker (5-bit components times 8) or the
// grayscale ramp of the view, from the model's image and flags.
void checkPalette(Storm& s) {
    const Model& m = s.model;
    if (!indexed(m.mode)) return;
    const SDL_Surface* surface =
        m.mode == ViewMode::Bpp4 ? s.state.screens.index4Surface.get() : s.state.screens.index8Surface.get();
    if (!surface || !surface->format->palette) return;  // reported by the size check
    const SDL_Color* colors = surface->format->palette->colors;
    const int entries = entriesOf(m.mode), step = m.mode == ViewMode::Bpp8 ? 1 : 16;
    for (int i = 0; i < entries; ++i) {
        int r, g, b;
        if (m.useClut) {
            const Uint32 colour = clutColor(wordOf(s.vram, m.markerX + i, m.markerY));
            r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
        } else {
            r = g = b = m.grayReversed ? 255 - i * step : i * step;
        }
        if (colors[i].r != r || colors[i].g != g || colors[i].b != b) {
            report(s, "palette entry " + std::to_string(i) + " is not the " +
                          (m.useClut ? "CLUT's" : "ramp's"));
            return;
        }
    }
}

void checkAfterEvent(Storm& s) {
    s.edges |= edgesOf(s.state);
    compareWithModel(s);
    std::string why;
    if (!checkViewerInvariants(s.state, why)) report(s, why);
    checkPalette(s);
    checkTitles(s);
}

void checkLoadedImage(Storm& s) {
    if (std::memcmp(s.state.screens.vramBuffer.get(), s.vram.data(), kImageBytes) != 0) {
        size_t at = 0;
        while (s.state.screens.vramBuffer.get()[at] == s.vram[at]) ++at;
        report(s, "the loaded image differs from the file's at byte " + std::to_string(at));
        std::memcpy(s.vram.data(), s.state.screens.vramBuffer.get(), kImageBytes);
    }
    // A few pixels of the 24-bit view against the image: bytes 3i..3i+2 of row r.
    for (int k = 0; k < 4; ++k) {
        const size_t i = below(s, 682), r = below(s, 512);
        if (std::memcmp(s.state.screens.rgb24Buffer.get() + (682 * r + i) * 4,
                        s.state.screens.vramBuffer.get() + 2048 * r + 3 * i, 3) != 0) {
            report(s, "24-bit view pixel (" + std::to_string(i) + ", " + std::to_string(r) +
                          ") is not the image's bytes");
        }
    }
}

SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.windowID = 1 + (sym & 1);
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Keycode randomKey(Storm& s) {
    // The moves come three times as often as the view keys: each switch into a whole-image view
    // copies the whole image, and a few percent of the events are enough for them.
    static const SDL_Keycode bound[] = {
        SDLK_w,  SDLK_a,    SDLK_s,    SDLK_d,     SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT,
        SDLK_w,  SDLK_a,    SDLK_s,    SDLK_d,     SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT,
        SDLK_w,  SDLK_a,    SDLK_s,    SDLK_d,     SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT,
        SDLK_0,  SDLK_1,    SDLK_2,    SDLK_9,     SDLK_BACKQUOTE, SDLK_RETURN};
    static const SDL_Keycode unbound[] = {
        SDLK_KP_ENTER, SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_9,   SDLK_3,      SDLK_8,
        SDLK_e,        SDLK_q,    SDLK_z,    SDLK_x,    SDLK_SPACE,  SDLK_TAB,    SDLK_LSHIFT,
        SDLK_RSHIFT,   SDLK_LCTRL, SDLK_RCTRL, SDLK_LALT, SDLK_F1,   SDLK_DELETE, SDLK_UNKNOWN,
        SDLK_HOME,     SDLK_PAGEDOWN, SDLK_KP_PLUS, SDLK_MINUS, SDLK_BACKSPACE, 0x40000123};
    const size_t nb = sizeof bound / sizeof bound[0], nu = sizeof unbound / sizeof unbound[0];
    return chance(s, 80) ? bound[below(s, static_cast<Uint32>(nb))]
                         : unbound[below(s, static_cast<Uint32>(nu))];
}

Uint16 randomMod(Storm& s) {
    Uint16 mod = KMOD_NONE;
    if (chance(s, 35)) mod |= chance(s, 50) ? KMOD_LSHIFT : chance(s, 50) ? KMOD_RSHIFT : KMOD_SHIFT;
    if (chance(s, 35)) mod |= chance(s, 50) ? KMOD_LCTRL : chance(s, 50) ? KMOD_RCTRL : KMOD_CTRL;
    if (chance(s, 10)) mod |= KMOD_LALT;
    if (chance(s, 5)) mod |= KMOD_RGUI;
    if (chance(s, 10)) mod |= KMOD_CAPS;
    if (chance(s, 10)) mod |= KMOD_NUM;
    return mod;
}

// Runs one event through the real dispatch and the model; a reload request reloads the dump.
void dispatch(Storm& s, const SDL_Event& event) {
    const PassResult result = dispatchEvent(s.state, event);
    if (result == PassResult::Reload) {
        if (!reloadDump(s.state)) report(s, "reload failed: " + s.state.failure);
    } else if (result != PassResult::Continue) {
        report(s, "dispatch asked to stop on a " + s.lastEvent);
    }
}

void describe(Storm& s, const char* kind, long a = 0, long b = 0, long c = 0) {
    // Kept as numbers and formatted only for a report: this runs for every event.
    char text[120];
    std::snprintf(text, sizeof text, "%s %ld %ld %ld", kind, a, b, c);
    s.lastEvent = text;
}

// Most of the time a Shift press that would grow the selection shrinks it instead, so that the
// selection stays mostly small and each redraw cheap. In one phase of every 8 the bias turns
// round: the selection is driven to its largest sizes and held there for a while, and the marker
// is driven to the right, where its limit depends on the palette's size.
bool inGrowPhase(const Storm& s) { return (s.counts.events / 16384) % 8 == 7; }

SDL_Keycode bias(Storm& s, SDL_Keycode sym, Uint16 mod) {
    const bool growPhase = inGrowPhase(s);
    if (growPhase && sym == SDLK_LEFT && chance(s, 60)) return SDLK_RIGHT;
    if (!shiftIn(mod)) return sym;
    if (!growPhase && (sym == SDLK_d || sym == SDLK_s) && chance(s, 30)) {
        return sym == SDLK_d ? SDLK_a : SDLK_w;
    }
    if (growPhase && (sym == SDLK_a || sym == SDLK_w) && chance(s, 60)) {
        return sym == SDLK_a ? SDLK_d : SDLK_s;
    }
    return sym;
}

void pressOrRelease(Storm& s, bool press) {
    SDL_Keycode sym = randomKey(s);
    // Enter's release is the reload, sent on its own below.
    if (!press && sym == SDLK_RETURN) return pressOrRelease(s, true);
    const Uint16 mod = randomMod(s);
    if (press) sym = bias(s, sym, mod);
    describe(s, press ? "press" : "release", sym, mod);
    bool titles;
    if (press) {
        ++s.counts.presses;
        titles = modelPress(s.model, sym, mod, s.titles.from);
    } else {
        ++s.counts.releases;
        modelRelease(s.model, sym, mod, s.titles.from);
        titles = true;
    }
    if (titles) {
        s.titles.updated = true;
        s.titles.readout = false;
        s.titles.dirty = true;
    }
    dispatch(s, keyEvent(press ? SDL_KEYDOWN : SDL_KEYUP, sym, mod));
}

// Escape ends the loop at its next pass; the storm checks that and goes on with the same viewer.
void escapePress(Storm& s) {
    const Uint16 mod = randomMod(s);
    describe(s, "press", SDLK_ESCAPE, mod);
    ++s.counts.presses;
    ++s.counts.escapes;
    modelPress(s.model, SDLK_ESCAPE, mod, s.titles.from);
    dispatch(s, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, mod));
    compareWithModel(s);
    s.state.running = s.model.running = true;
}

// Where the pointer is: inside the Mode viewer, on and just past its edges, or far away.
Sint32 pointerCoordinate(Storm& s, int size) {
    switch (below(s, 8)) {
        case 0: return -1;
        case 1: return size;
        case 2: return size - 1;
        case 3: return 0;
        case 4: return static_cast<Sint32>(below(s, 200000)) - 100000;
        default: return static_cast<Sint32>(below(s, static_cast<Uint32>(size)));
    }
}

void motion(Storm& s) {
    ++s.counts.motions;
    const Uint16 mod = chance(s, 50) ? static_cast<Uint16>(KMOD_LCTRL) : randomMod(s);
    SDL_SetModState(static_cast<SDL_Keymod>(mod));
    static const Uint32 windows[] = {1, 2, 2, 2, 0, 3};
    const Uint32 windowID = windows[below(s, 6)];
    const ViewNeeds needs = viewNeeds(s.model.mode, s.model.sel);
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowID;
    event.motion.x = pointerCoordinate(s, needs.windowW);
    event.motion.y = pointerCoordinate(s, needs.windowH);
    event.motion.xrel = static_cast<Sint32>(below(s, 21)) - 10;
    describe(s, "motion", windowID, event.motion.x, event.motion.y);

    // The readout: Ctrl held, over the Mode viewer (ID 2), at a pixel of its client area.
    if (windowID == 2 && ctrlIn(mod) && event.motion.x >= 0 && event.motion.y >= 0 &&
        event.motion.x < needs.windowW && event.motion.y < needs.windowH) {
        const Uint32 px = static_cast<Uint32>(event.motion.x), py = static_cast<Uint32>(event.motion.y);
        const Uint32 sx = static_cast<Uint32>(s.model.sel.x), sy = static_cast<Uint32>(s.model.sel.y);
        Uint32 x = px, y = py;
        if (s.model.mode == ViewMode::Bpp4) x = sx + px / 4, y = sy + py;
        if (s.model.mode == ViewMode::Bpp8) x = sx + px / 2, y = sy + py;
        if (s.model.mode == ViewMode::Bpp24) x = 3 * px / 2;
        s.titles.readout = true;
        s.titles.readoutX = static_cast<int>(x);
        s.titles.readoutY = static_cast<int>(y);
        s.titles.dirty = true;
        ++s.counts.readouts;
    }
    dispatch(s, event);
}

void drop(Storm& s) {
    ++s.counts.drops;
    static const Uint32 types[] = {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE};
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.drop.type = types[below(s, 4)];
    event.drop.windowID = below(s, 3);
    if (event.drop.type == SDL_DROPFILE || event.drop.type == SDL_DROPTEXT) {
        std::string text;
        switch (below(s, 4)) {
            case 0: text = s.path; break;
            case 1: text = ""; break;
            case 2: text = std::string(300 + below(s, 4000), 'd'); break;
            default: text = "/nonexistent/dropped-" + std::to_string(below(s, 1000)); break;
        }
        event.drop.file = SDL_strdup(text.c_str());  // the dispatch frees it, as SDL expects
    }
    describe(s, "drop", event.drop.type, event.drop.windowID);
    dispatch(s, event);
}

void windowEvent(Storm& s) {
    ++s.counts.windowEvents;
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.window.type = SDL_WINDOWEVENT;
    event.window.windowID = 1 + below(s, 2);
    do {
        event.window.event = static_cast<Uint8>(SDL_WINDOWEVENT_SHOWN + below(s, 16));
    } while (event.window.event == SDL_WINDOWEVENT_CLOSE);
    event.window.data1 = static_cast<Sint32>(below(s, 3000));
    event.window.data2 = static_cast<Sint32>(below(s, 3000));
    describe(s, "window event", event.window.event, event.window.windowID);
    dispatch(s, event);
}

void ignoredEvent(Storm& s, bool quit) {
    static const Uint32 types[] = {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                                   SDL_TEXTINPUT,       SDL_KEYMAPCHANGED, SDL_USEREVENT,
                                   SDL_CLIPBOARDUPDATE, SDL_RENDER_TARGETS_RESET};
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = quit ? static_cast<Uint32>(SDL_QUIT) : types[below(s, 8)];
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        event.button.windowID = 2;
        event.button.x = static_cast<Sint32>(below(s, 1024));
    }
    quit ? ++s.counts.quits : ++s.counts.others;
    describe(s, "event of type", event.type);
    dispatch(s, event);
    if (!s.state.running) report(s, "an ignored event stopped the viewer");
}

// Rewrites the dump: a cut of one of the templates, with a few bytes of its image changed so
// that every load has something new to show; or, now and then, the file as it was.
void rewriteDump(Storm& s, DumpOnDisk& dump) {
    const Uint32 kind = below(s, 10);
    if (kind == 0) return;  // reload the file unchanged
    std::vector<Uint8>* source = &s.raw;
    size_t offset = 0;
    if (kind >= 6 && kind < 8) source = &s.epsxe, offset = kEpsxeOffset;
    if (kind >= 8) source = &s.nopsx, offset = kNoPsxOffset;
    for (int i = 0; i < 32; ++i) {
        (*source)[offset + below(s, kImageBytes)] ^= static_cast<Uint8>(1 + below(s, 255));
    }

    size_t length;
    switch (below(s, 8)) {
        case 0: length = below(s, 5); break;                  // 0 to 4 bytes
        case 1: length = 5 + below(s, 4096); break;           // a magic and a little
        case 2: length = offset; break;                       // up to the image
        case 3: length = offset + 1 + below(s, 4096); break;  // into the image
        case 4: length = offset + kImageBytes; break;         // the whole image
        case 5: length = source->size(); break;               // and more
        default: length = 1 + below(s, static_cast<Uint32>(source->size())); break;
    }
    if (length > source->size()) length = source->size();
    if (length < 5 && offset != 0) length = 5;  // keep the magic, or it is a raw dump after all
    dump.source = source;
    dump.length = length;
    std::memcpy(dump.head, source->data(), 5);
    // Now and then a magic with one byte in the wrong case, which makes a raw dump.
    if (offset != 0 && chance(s, 10)) dump.head[below(s, 5)] ^= 0x20;
    FILE* file = std::fopen(s.path.c_str(), "wb");
    const size_t headLength = length < 5 ? length : 5;
    if (!file || std::fwrite(dump.head, 1, headLength, file) != headLength ||
        std::fwrite(source->data() + headLength, 1, length - headLength, file) != length - headLength ||
        std::fclose(file) != 0) {
        std::printf("storm: cannot write %s\n", s.path.c_str());
        std::exit(2);
    }
}

void reload(Storm& s, DumpOnDisk& dump) {
    rewriteDump(s, dump);
    ++s.counts.reloads;
    const Uint16 mod = randomMod(s);
    describe(s, "Enter release, file of", static_cast<long>(dump.length));
    modelLoad(s.model, s.vram, dump);
    dispatch(s, keyEvent(SDL_KEYUP, SDLK_RETURN, mod));
    checkLoadedImage(s);
}

// Deleting the dump and asking for a reload ends the run through the real loop with code 1.
bool deletedDumpEndsTheRun(Storm& s) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    unlink(s.path.c_str());
    SDL_Event enter = keyEvent(SDL_KEYUP, SDLK_RETURN, KMOD_NONE);
    SDL_PushEvent(&enter);
    const int code = runUntilExit(s.state);
    const std::string expected = "cannot open '" + s.path + "': No such file or directory";
    if (code != 1 || s.state.failure != expected) {
        std::printf("deleted dump: exit code %d, reason '%s' where 1 and '%s' were due\n", code,
                    s.state.failure.c_str(), expected.c_str());
        return false;
    }
    return true;
}

// One storm on one viewer: start-up, the events, the deleted dump. True when nothing broke.
bool runStorm(Uint32 seed, long events, Counts& counts, Uint32& edges, double& seconds) {
    Storm* storm = new Storm;
    Storm& s = *storm;
    s.random.seed(seed);
    char dir[] = "/tmp/vramview-storm-XXXXXX";
    if (!mkdtemp(dir)) {
        std::printf("storm: cannot make a temporary directory\n");
        return false;
    }
    s.dir = dir;
    s.path = s.dir + "/dump.bin";
    s.raw = makeDemoVram();
    const std::vector<Uint8> tail = makeNoiseVram(seed);
    s.raw.insert(s.raw.end(), tail.begin(), tail.begin() + 4096);
    s.epsxe = wrapAsEpsxe(makeNoiseVram(seed + 1));
    s.nopsx = wrapAsNoPsx(makeNoiseVram(seed + 2));
    s.epsxe.resize(s.epsxe.size() + 100, 0xEE);
    s.nopsx.resize(s.nopsx.size() + 100, 0xEE);

    DumpOnDisk dump;
    dump.source = &s.raw;
    dump.length = kImageBytes;
    std::memcpy(dump.head, s.raw.data(), 5);
    if (!writeFileBytes(s.path, std::vector<Uint8>(s.raw.begin(), s.raw.begin() + kImageBytes))) {
        std::printf("storm: cannot write %s\n", s.path.c_str());
        return false;
    }
    std::vector<char> pathArg(s.path.begin(), s.path.end());
    pathArg.push_back('\0');
    char program[] = "vramview";
    char* args[] = {program, pathArg.data(), nullptr};
    if (!startViewer(s.state, 2, args).up) {
        std::printf("storm: the viewer did not start: %s\n", s.state.failure.c_str());
        return false;
    }
    modelLoad(s.model, s.vram, dump);
    s.lastEvent = "start-up";
    checkAfterEvent(s);
    checkLoadedImage(s);

    const auto start = std::chrono::steady_clock::now();
    for (long n = 0; n < events; ++n) {
        s.counts.events = n + 1;
        // The storm opens with the marker pushed right before any palette exists, when nothing
        // but the row's end holds it (its run is 0 words long).
        if (n < 48) {
            const Uint16 mod = randomMod(s);
            describe(s, "opening press of Right", mod);
            ++s.counts.presses;
            modelPress(s.model, SDLK_RIGHT, mod, s.titles.from);
            dispatch(s, keyEvent(SDL_KEYDOWN, SDLK_RIGHT, mod));
            checkAfterEvent(s);
            continue;
        }
        const Uint32 pick = below(s, 1000);
        if (pick < 3) reload(s, dump);
        else if (pick < 4) escapePress(s);
        else if (pick < 340) pressOrRelease(s, true);
        else if (pick < 680) pressOrRelease(s, false);
        else if (pick < 880) motion(s);
        else if (pick < 920) drop(s);
        else if (pick < 960) windowEvent(s);
        else if (pick < 975) ignoredEvent(s, true);
        else ignoredEvent(s, false);
        checkAfterEvent(s);
        // Resizes queue window events that nothing reads here; keep SDL's queue short.
        if ((n & 1023) == 0) SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        if ((n + 1) % 100000 == 0) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("storm: seed %u: %ld events, %ld reloads, %ld violations, %.1f s\n", seed,
                        n + 1, s.counts.reloads, s.counts.violations, seconds);
            std::fflush(stdout);
        }
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool endedWithOne = deletedDumpEndsTheRun(s);
    teardownViewer(s.state);
    rmdir(s.dir.c_str());
    counts = s.counts;
    edges = s.edges;
    delete storm;
    return endedWithOne && counts.violations == 0 && counts.events == events;
}

void printCounts(const char* who, const Counts& c, double seconds) {
    std::printf("%s: %ld events in %.1f s (%.0f per second): %ld presses (%ld Escape), %ld "
                "releases, %ld motions (%ld readouts), %ld drops, %ld window events, %ld quits, "
                "%ld other events, %ld reloads; %ld violations\n",
                who, c.events, seconds, seconds > 0 ? c.events / seconds : 0.0, c.presses,
                c.escapes, c.releases, c.motions, c.readouts, c.drops, c.windowEvents, c.quits,
                c.others, c.reloads, c.violations);
}

void addCounts(Counts& sum, const Counts& c) {
    sum.events += c.events, sum.presses += c.presses, sum.releases += c.releases;
    sum.motions += c.motions, sum.readouts += c.readouts, sum.drops += c.drops;
    sum.windowEvents += c.windowEvents, sum.quits += c.quits, sum.others += c.others;
    sum.reloads += c.reloads, sum.escapes += c.escapes, sum.violations += c.violations;
    sum.edges |= c.edges;
}

}  // namespace

int main(int argc, char** argv) {
    long events = 1000000;
    Uint32 seed = 20261220;
    int shards = 2;
    bool requireEdges = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--require-limits") == 0) requireEdges = true;
        else if (hasValue && std::strcmp(argv[i], "--events") == 0) events = std::atol(argv[++i]);
        else if (hasValue && std::strcmp(argv[i], "--seed") == 0)
            seed = static_cast<Uint32>(std::strtoul(argv[++i], nullptr, 0));
        else if (hasValue && std::strcmp(argv[i], "--shards") == 0) shards = std::atoi(argv[++i]);
        else {
            std::printf("usage: vramview_storm [--events N] [--seed S] [--shards K] [--require-limits]\n");
            return 2;
        }
    }
    if (shards < 1) shards = 1;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Plain window surfaces: a GL texture behind them would only add its driver's time and its
    // allocations left at exit.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    std::printf("storm: seed %u, %ld events in %d shard(s) of seeds %u..%u\n", seed, events,
                shards, seed, seed + static_cast<Uint32>(shards) - 1);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();

    // Each shard is a process of its own with its own viewer (SDL allows one per process), so the
    // shards use as many cores; each sends its counts back through a pipe.
    std::vector<pid_t> children;
    std::vector<int> pipes;
    for (int k = 0; k < shards; ++k) {
        const long share = events / shards + (k < events % shards ? 1 : 0);
        const Uint32 shardSeed = seed + static_cast<Uint32>(k);
        int fds[2];
        if (pipe(fds) != 0) return 2;
        const pid_t pid = fork();
        if (pid < 0) return 2;
        if (pid == 0) {
            close(fds[0]);
            Counts counts;
            Uint32 edges = 0;
            double seconds = 0;
            const bool passed = runStorm(shardSeed, share, counts, edges, seconds);
            counts.edges = edges;
            char who[40];
            std::snprintf(who, sizeof who, "storm: seed %u", shardSeed);
            printCounts(who, counts, seconds);
            std::fflush(stdout);
            const bool sent = write(fds[1], &counts, sizeof counts) == static_cast<ssize_t>(sizeof counts);
            close(fds[1]);
            std::exit(passed && sent ? 0 : 1);  // exit, so that LeakSanitizer checks the shard
        }
        close(fds[1]);
        children.push_back(pid);
        pipes.push_back(fds[0]);
    }
    Counts sum;
    bool passed = true;
    for (size_t k = 0; k < children.size(); ++k) {
        Counts counts;
        if (read(pipes[k], &counts, sizeof counts) == static_cast<ssize_t>(sizeof counts)) addCounts(sum, counts);
        else passed = false;
        close(pipes[k]);
        int status = 0;
        waitpid(children[k], &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("storm: shard %zu failed (%s %d)\n", k,
                        WIFEXITED(status) ? "exit code" : "signal",
                        WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
            passed = false;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printCounts("storm: all shards", sum, seconds);
    std::string missed;
    for (int bit = 0; (1u << bit) & kAllEdges; ++bit) {
        if (!(sum.edges & (1u << bit))) missed += std::string(missed.empty() ? "" : ", ") + kEdgeNames[bit];
    }
    std::printf("storm: limits reached: %s\n", missed.empty() ? "all" : ("all but " + missed).c_str());
    // A storm that never reached a limit has not tested it: the full run must reach them all.
    if (requireEdges && !missed.empty()) passed = false;
    std::printf("storm: %s\n", passed && sum.events == events ? "passed" : "FAILED");
    return passed && sum.events == events ? 0 : 1;
}
