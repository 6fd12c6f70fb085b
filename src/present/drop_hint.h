// The hint the overview shows while it waits for a file to be dropped on it.
#pragma once

#include <SDL.h>

// The hint's lines, top first, with the scale each is drawn at.
struct HintLine {
    const char* text;
    int scale;
};
constexpr int kDropHintLines = 7;
extern const HintLine kDropHint[kDropHintLines];

// Paints the surface black and draws the hint over it, every line centred, the block in the
// middle: what can be dropped and that Escape quits.
void drawDropHint(SDL_Surface* surface);
