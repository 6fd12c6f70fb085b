// libFuzzer target for the load path: the input's bytes become the dump file (gzip-compressed
// or not), which is then loaded in each of the four views (both grayscale ramps and the CLUT
// palette in the indexed views) by the viewer itself, on SDL's offscreen video driver, with key
// presses of the input's choosing in between. Every rule that must hold after an event or a load is checked, and a
// broken one stops the run with the rule's text.
#include "app/viewer.h"
#include "fuzz_input.h"
#include "input/key_input.h"
#include "view_invariants.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>
#include <zlib.h>

namespace {

// libFuzzer calls the target once per input in one process, so the viewer, its temporary
// dump path and the expected image live from the first call to exit.
struct FuzzSession {
    ViewerState state;
    std::string dir;
    std::string path;
    // The image the viewer must hold: a load replaces only the part the file supplies.
    std::vector<Uint8> expectedVram;
};

FuzzSession* session = nullptr;

[[noreturn]] void violated(const std::string& what) {
    std::fprintf(stderr, "fuzz_load: %s\n", what.c_str());
    std::fflush(stderr);
    __builtin_trap();
}

void check(const char* after) {
    std::string why;
    if (!checkViewerInvariants(session->state, why)) violated(std::string(after) + ": " + why);
    if (!session->state.running) violated(std::string(after) + ": the viewer stopped");
}

void writeDumpFile(const Uint8* bytes, size_t size) {
    std::FILE* file = std::fopen(session->path.c_str(), "wb");
    if (!file) violated("cannot write " + session->path);
    if (size != 0 && std::fwrite(bytes, 1, size, file) != size) violated("short write");
    if (std::fclose(file) != 0) violated("cannot close " + session->path);
}

// The reader's rules, written out here: a five-byte magic moves the image to its offset, and the
// file's bytes from there (at most 1 MiB) replace the start of the image.
void expectLoadOf(const Uint8* bytes, size_t size) {
    size_t offset = 0;
    if (size >= 5 && std::memcmp(bytes, "ePSXe", 5) == 0) offset = 2569183;
    if (size >= 5 && std::memcmp(bytes, "NO$PS", 5) == 0) offset = 2658416;
    if (size <= offset) return;
    size_t length = size - offset < 1048576 ? size - offset : 1048576;
    std::memcpy(session->expectedVram.data(), bytes + offset, length);
}

// What zlib's own file reader (gzread, as zcat uses it) makes of the dump file, read as far as the
// viewer reads any dump: the farthest image offset plus the image. False when it cannot read
// the stream, with its reason.
bool gzreadDumpFile(std::vector<Uint8>& inflated, std::string& reason) {
    const size_t farthest = 2658416 + 1048576;
    inflated.assign(farthest, 0);
    gzFile file = gzopen(session->path.c_str(), "rb");
    if (!file) violated("gzopen " + session->path);
    // In pieces, so that a stream failing late (a wrong check value at its end) still gives the
    // bytes before the failure: a state's walk may end inside them and never reach the damage.
    size_t taken = 0;
    int n = 0;
    while (taken < farthest) {
        const unsigned piece = static_cast<unsigned>(std::min<size_t>(65536, farthest - taken));
        n = gzread(file, inflated.data() + taken, piece);
        if (n <= 0) break;
        taken += static_cast<size_t>(n);
    }
    int code = Z_OK;
    const char* message = gzerror(file, &code);
    // gzerror puts the path in front of zlib's words.
    reason = message ? message : "";
    const std::string pathPrefix = session->path + ": ";
    if (reason.rfind(pathPrefix, 0) == 0) reason.erase(0, pathPrefix.size());
    gzclose(file);
    inflated.resize(taken);
    // A stream cut short gives what came before the cut, and Z_BUF_ERROR: a failure all the same.
    return n >= 0 && code == Z_OK;
}

// What zlib's inflate gives of the file before its stream breaks, up to the farthest image. gzread
// hands out nothing of the piece it broke in, but a reader that inflates as the data arrives has
// those bytes, and a save state's walk may find damage of its own in them.
std::vector<Uint8> inflatedBeforeBreak(const Uint8* file, size_t size) {
    std::vector<Uint8> out(2658416 + 1048576);
    z_stream stream = {};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) violated("inflateInit2");
    stream.next_in = const_cast<Uint8*>(file);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    inflate(&stream, Z_NO_FLUSH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

void recoverFromAFailedLoad() {
    ViewerState& state = session->state;
    state.failure.clear();
    state.running = true;
    // An empty file changes nothing in the image, and the load makes the surfaces anew.
    writeDumpFile(nullptr, 0);
    if (!reloadDump(state)) violated("reload of an empty file: " + state.failure);
}

// Whether the bytes begin like a save state of today's emulators or data compressed around one
// (RetroArch, PCSX-ReARMed, Mednafen, DuckStation; zstd, xz, zlib; PCSX-Redux's message, which
// starts with its field 1). Their walks are the reader's own; here only what must hold for any
// of them is checked: a load gives a whole image or fails with one line naming the file, and a
// failed load leaves the image as it was.
bool beginsLikeAState(const Uint8* bytes, size_t size) {
    static const char* const magics[] = {"RASTATE", "#RZIPv\x01#", "STv4 PCSX", "MDFNSVST",
                                         "MEDNAFENSVESTATE", "DUCC", "\x28\xB5\x2F\xFD", ("\xFD" "7zXZ")};
    for (const char* magic : magics) {
        const size_t length = std::strlen(magic);
        if (size >= length && std::memcmp(bytes, magic, length) == 0) return true;
    }
    return (size >= 2 && bytes[0] == 0x78) || (size >= 1 && bytes[0] == 0x0A);
}

// A state's load: either whole, the image then the viewer's (checked against itself at every
// later reload), or a failure with the one line, the image untouched. False after a failure.
bool expectStateLoad() {
    ViewerState& state = session->state;
    if (!reloadDump(state)) {
        const std::string prefix = "cannot ";
        if (state.failure.rfind(prefix, 0) != 0 || state.failure.find(session->path) == std::string::npos ||
            state.failure.find('\n') != std::string::npos) {
            violated("a state's failure line: '" + state.failure + "'");
        }
        if (std::memcmp(state.screens.vramBuffer.get(), session->expectedVram.data(), 1048576) != 0) {
            violated("a failed state load changed the image");
        }
        recoverFromAFailedLoad();
        return false;
    }
    std::memcpy(session->expectedVram.data(), state.screens.vramBuffer.get(), 1048576);
    return true;
}

// The image the input's file must give. A gzip file goes by what gzread gives: its inflated
// bytes; or, where gzread fails, either the viewer's one-line failure with the same reason (and
// the image untouched), or a raw reading when zlib refused the header before any data. False
// when the load failed as it should, so that nothing is left to view.
bool expectLoadOfFile(const FuzzInput& input) {
    if (input.fileSize < 2 || input.file[0] != 0x1F || input.file[1] != 0x8B) {
        if (beginsLikeAState(input.file, input.fileSize)) return expectStateLoad();
        expectLoadOf(input.file, input.fileSize);
        return true;
    }
    std::vector<Uint8> inflated;
    std::string reason;
    const bool whole = gzreadDumpFile(inflated, reason);
    if (beginsLikeAState(inflated.data(), inflated.size())) return expectStateLoad();
    if (whole) {
        expectLoadOf(inflated.data(), inflated.size());
        return true;
    }
    ViewerState& state = session->state;
    if (!reloadDump(state)) {
        const std::string expected = "cannot decompress '" + session->path + "': " + reason;
        // A stream that breaks off inside a save state names the state, and zlib's reason or
        // the cut.
        const std::string asState = "cannot read '" + session->path + "': a ";
        const std::string stateEnding = reason == "unexpected end of file"
                                            ? ", cut short in its compressed data"
                                            : " (gzip: " + reason + ")";
        const bool namesState = state.failure.rfind(asState, 0) == 0 &&
                                state.failure.size() > stateEnding.size() &&
                                state.failure.compare(state.failure.size() - stateEnding.size(),
                                                      stateEnding.size(), stateEnding) == 0;
        // Or the damage of a state in the bytes before the break, which gzread never gave.
        bool stateBeforeBreak = false;
        if (state.failure.rfind(asState, 0) == 0) {
            const std::vector<Uint8> before = inflatedBeforeBreak(input.file, input.fileSize);
            stateBeforeBreak = beginsLikeAState(before.data(), before.size());
        }
        if (state.failure != expected && !namesState && !stateBeforeBreak) {
            violated("failure '" + state.failure + "', not '" + expected + "'");
        }
        if (std::memcmp(state.screens.vramBuffer.get(), session->expectedVram.data(), 1048576) != 0) {
            violated("a failed gzip load changed the image");
        }
        recoverFromAFailedLoad();
        return false;
    }
    if (!inflated.empty()) violated("took a gzip file that gzread fails on after data: " + reason);
    expectLoadOf(input.file, input.fileSize);
    return true;
}

// The palette and the first and last rows of the shown indexed surface, from the expected image
// by the rules of the indexed views: a CLUT of 5-bit components times 8, or a ramp of step 16
// (4 BPP) or 1 (8 BPP) from black, or from 255 down when reversed; indices taken from the low
// bits of each byte first.
void checkIndexedView(const char* view) {
    const ViewerState& state = session->state;
    const bool four = state.view.viewMode == ViewMode::Bpp4;
    const SDL_Surface* surface = four ? state.screens.index4Surface.get() : state.screens.index8Surface.get();
    const Uint8* vram = session->expectedVram.data();
    const int entries = four ? 16 : 256;
    const SDL_Color* colors = surface->format->palette->colors;
    for (int i = 0; i < entries; ++i) {
        int r, g, b;
        if (state.view.useClut) {
            const size_t at = (static_cast<size_t>(state.view.clutMarker.y) * 1024 +
                               state.view.clutMarker.x + i) *
                              2;
            const int word = vram[at] | vram[at + 1] << 8;
            r = (word & 31) * 8;
            g = (word >> 5 & 31) * 8;
            b = (word >> 10 & 31) * 8;
        } else {
            const int step = four ? 16 : 1;
            r = g = b = state.view.grayReversed ? 255 - i * step : i * step;
        }
        if (colors[i].r != r || colors[i].g != g || colors[i].b != b) {
            violated(std::string("palette entry ") + std::to_string(i) + " in " + view);
        }
    }
    const WordRect& sel = state.view.selection;
    for (int row : {0, sel.h - 1}) {
        const Uint8* words = vram + (static_cast<size_t>(sel.y) + row) * 2048 + sel.x * 2;
        const Uint8* pixels = static_cast<const Uint8*>(surface->pixels) + row * surface->pitch;
        for (int i = 0; i < 2 * sel.w; ++i) {
            const Uint8 byte = words[i];
            const bool same = four ? pixels[2 * i] == (byte & 15) && pixels[2 * i + 1] == byte >> 4
                                   : pixels[i] == byte;
            if (!same) violated(std::string("row ") + std::to_string(row) + " decoded in " + view);
        }
    }
}

void reloadAndCheck(const char* view) {
    ViewerState& state = session->state;
    if (!reloadDump(state)) violated(std::string("reload in ") + view + ": " + state.failure);
    check(view);
    if (std::memcmp(state.screens.vramBuffer.get(), session->expectedVram.data(), 1048576) != 0) {
        violated(std::string("the image loaded in ") + view + " is not the file's");
    }
    // The 24-bit view is rebuilt by every load: its first and last pixels against the image.
    const Uint8* vram = state.screens.vramBuffer.get();
    const Uint8* rgb = state.screens.rgb24Buffer.get();
    const size_t lastRow = 511 * 2048, lastPixel = (682 * 511 + 681) * 4;
    if (std::memcmp(rgb, vram, 3) != 0 ||
        std::memcmp(rgb + lastPixel, vram + lastRow + 3 * 681, 3) != 0)
        violated(std::string("the 24-bit view does not follow the image in ") + view);
    if (isIndexedView(state.view.viewMode)) checkIndexedView(view);
}

SDL_KeyboardEvent keyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod) {
    SDL_KeyboardEvent key;
    std::memset(&key, 0, sizeof key);
    key.type = type;
    key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    key.keysym.sym = sym;
    key.keysym.mod = mod;
    return key;
}

void press(SDL_Keycode sym, Uint16 mod, const char* what) {
    ViewerState& state = session->state;
    const SDL_KeyboardEvent key = keyEvent(SDL_KEYDOWN, sym, mod);
    const KeyBinding binding = keyBindingFor(key.keysym, state.layoutCharacters);
    if (!performIntent(state, intentOfKeyDown(binding, mod))) {
        violated("a press failed: " + state.failure);
    }
    check(what);
}

void release(SDL_Keycode sym, Uint16 mod, const char* what) {
    ViewerState& state = session->state;
    const SDL_KeyboardEvent key = keyEvent(SDL_KEYUP, sym, mod);
    const KeyBinding binding = keyBindingFor(key.keysym, state.layoutCharacters);
    const Intent intent = intentOfKeyUp(binding, mod);
    if (intent.reload) violated("a reload request");
    if (!performIntent(state, intent)) violated("a release failed: " + state.failure);
    check(what);
}

// Presses of the input's key groups that belong to view slot `slot`.
void pressKeyGroups(const FuzzInput& input, size_t slot, size_t slots) {
    for (size_t g = slot; g < input.keyGroupCount; g += slots) {
        KeyGroup group = decodeKeyGroup(input.keyGroups[g]);
        for (int i = 0; i < group.presses; ++i) press(group.sym, group.mod, "a key group press");
    }
}

// Back to the state of start-up, so that each input is replayed from the same place: the view,
// the flags, the steps, the selection and the marker as they start.
void resetViewer() {
    ViewerState& state = session->state;
    release(SDLK_9, KMOD_NONE, "the switch back to 15 BPP");
    state.view.selection = {384, 192, 256, 128};
    state.view.clutMarker = {384, 192, 0};
    state.view.useClut = false;
    state.view.grayReversed = false;
    state.view.moveStep = 0;
}

void closeSession() {
    if (!session) return;
    teardownViewer(session->state);
    unlink(session->path.c_str());
    rmdir(session->dir.c_str());
    delete session;
    session = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Plain window surfaces: otherwise SDL backs them with a GL texture, whose driver costs time
    // on every resize and leaves allocations behind at exit that are none of the viewer's.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    session = new FuzzSession;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vramview-fuzz-XXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    if (!mkdtemp(dir.data())) violated("cannot make a temporary directory from " + pattern);
    session->dir = dir.data();
    session->path = session->dir + "/dump.bin";
    session->expectedVram.assign(1048576, 0);
    writeDumpFile(nullptr, 0);

    std::vector<char> program = {'v', 'r', 'a', 'm', 'v', 'i', 'e', 'w', '\0'};
    std::vector<char> path(session->path.begin(), session->path.end());
    path.push_back('\0');
    char* argv[] = {program.data(), path.data(), nullptr};
    if (!startViewer(session->state, 2, argv).up) violated("start-up: " + session->state.failure);
    std::atexit(closeSession);
    check("start-up");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const Uint8* data, size_t size) {
    const FuzzInput input = splitFuzzInput(data, size);
    writeDumpFile(input.file, input.fileSize);
    if (!expectLoadOfFile(input)) return 0;
    resetViewer();
    const size_t slots = 6;

    // The whole-image views; Backquote there leaves the ramp as it is.
    reloadAndCheck("15 BPP");
    pressKeyGroups(input, 0, slots);
    release(SDLK_0, KMOD_NONE, "the switch to 24 BPP");
    reloadAndCheck("24 BPP");
    press(SDLK_BACKQUOTE, KMOD_NONE, "Backquote in 24 BPP");
    if (session->state.view.grayReversed) violated("Backquote in 24 BPP reversed the ramp");
    pressKeyGroups(input, 1, slots);

    // The indexed views, each with a grayscale ramp and then with the CLUT palette. Backquote
    // turns the ramp in between, so one view loads with each ramp.
    const SDL_Keycode indexedKeys[2] = {SDLK_1, SDLK_2};
    const char* names[2][2] = {{"4 BPP grayscale", "4 BPP CLUT"}, {"8 BPP grayscale", "8 BPP CLUT"}};
    for (int v = 0; v < 2; ++v) {
        release(indexedKeys[v], KMOD_NONE, names[v][0]);
        if (v == 0 && input.reversed) press(SDLK_BACKQUOTE, KMOD_NONE, "Backquote");
        reloadAndCheck(names[v][0]);
        pressKeyGroups(input, 2 + 2 * v, slots);
        const bool reversed = session->state.view.grayReversed;
        press(SDLK_BACKQUOTE, KMOD_NONE, "Backquote");
        if (session->state.view.grayReversed == reversed) {
            violated("Backquote did not turn the ramp");
        }
        release(indexedKeys[v], KMOD_LSHIFT, names[v][1]);
        reloadAndCheck(names[v][1]);
        // The marker and the selection move, and the selection grows, over the loaded image.
        press(SDLK_RIGHT, KMOD_NONE, "Right");
        press(SDLK_DOWN, KMOD_LCTRL, "Ctrl+Down");
        press(SDLK_d, KMOD_NONE, "D");
        press(SDLK_s, KMOD_LSHIFT, "Shift+S");
        pressKeyGroups(input, 3 + 2 * v, slots);
    }
    return 0;
}
