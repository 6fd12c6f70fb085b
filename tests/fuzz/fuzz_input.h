// Layout of one fuzz input, shared by the fuzz target and the seed generator.
//
//   byte 0            low 3 bits: number k of key groups that follow (0-7); bit 3: start the
//                     indexed views with the reversed grayscale ramp
//   bytes 1 .. k      key groups, one byte each (see KeyGroup)
//   the rest          the dump file's bytes, written to disk as they are
//
// An empty input is an empty file with no key group; an input cut short inside its key groups
// keeps the groups it has and gives an empty file.
#pragma once

#include <SDL.h>

#include <cstddef>

struct KeyGroup {
    SDL_Keycode sym;
    Uint16 mod;
    int presses;  // the same press repeated, like a held key's automatic repeats
};

// Bits 0-2 pick one of the keys that move or resize the selection or move the marker, bit 3 holds
// Shift, bit 4 Ctrl, and bits 5-7 the repeat count. A few presses each keep an input quick (every
// press redraws); four groups of 16 take the selection from its start to any edge.
constexpr int kKeyGroupPresses[8] = {1, 2, 3, 4, 5, 6, 8, 16};

inline KeyGroup decodeKeyGroup(Uint8 byte) {
    static const SDL_Keycode keys[8] = {SDLK_a,  SDLK_d,    SDLK_w,    SDLK_s,
                                        SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT};
    Uint16 mod = KMOD_NONE;
    if (byte & 0x08) mod |= KMOD_LSHIFT;
    if (byte & 0x10) mod |= KMOD_LCTRL;
    return {keys[byte & 0x07], mod, kKeyGroupPresses[byte >> 5]};
}

// pressesIndex indexes kKeyGroupPresses.
inline Uint8 encodeKeyGroup(int keyIndex, bool shift, bool ctrl, int pressesIndex) {
    return static_cast<Uint8>((keyIndex & 0x07) | (shift ? 0x08 : 0) | (ctrl ? 0x10 : 0) |
                              (pressesIndex & 0x07) << 5);
}

constexpr Uint8 kFuzzReversedFlag = 0x08;

struct FuzzInput {
    const Uint8* keyGroups;
    size_t keyGroupCount;
    bool reversed;
    const Uint8* file;
    size_t fileSize;
};

inline FuzzInput splitFuzzInput(const Uint8* data, size_t size) {
    FuzzInput input = {nullptr, 0, false, data, 0};
    if (size == 0) return input;
    size_t groups = data[0] & 0x07;
    input.reversed = (data[0] & kFuzzReversedFlag) != 0;
    if (groups > size - 1) groups = size - 1;
    input.keyGroups = data + 1;
    input.keyGroupCount = groups;
    input.file = data + 1 + groups;
    input.fileSize = size - 1 - groups;
    return input;
}
