// The least an SDL program can do to show the viewer's two windows and follow its keys with the
// same window operations: the same titles, sizes and places; both surfaces presented on every
// pass of the event loop; the Mode viewer resized and its title set when the viewer's would be.
// The first frame is one colour; each handled key, and each motion with the left button held,
// fills both surfaces with another. It runs
// until a window is closed or Escape is pressed, so it can be watched like the viewer.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

enum class View { Bpp4, Bpp8, Bpp15, Bpp24 };

struct Windows {
    SDL_Window* overview = nullptr;
    SDL_Window* mode = nullptr;
    SDL_Surface* overviewSurface = nullptr;
    SDL_Surface* modeSurface = nullptr;
    View view = View::Bpp15;
    int selectionW = 256, selectionH = 128;  // the viewer's selection size, in words and rows
    unsigned frame = 0;
    char modeTitle[64] = "Mode viewer";
};

bool indexed(View view) { return view == View::Bpp4 || view == View::Bpp8; }

// The viewer's Mode viewer size in each view.
SDL_Point modeSize(const Windows& w) {
    switch (w.view) {
        case View::Bpp4: return {4 * w.selectionW, w.selectionH};
        case View::Bpp8: return {2 * w.selectionW, w.selectionH};
        case View::Bpp24: return {682, 512};
        case View::Bpp15: break;
    }
    return {1024, 512};
}

// As the viewer: resize only on a change (SDL drops the surface either way), then refetch.
void fetchModeSurface(Windows& w) {
    SDL_Point size = modeSize(w);
    int width = 0, height = 0;
    SDL_GetWindowSize(w.mode, &width, &height);
    if (width != size.x || height != size.y) SDL_SetWindowSize(w.mode, size.x, size.y);
    w.modeSurface = SDL_GetWindowSurface(w.mode);
}

// A new colour in both surfaces: what the viewer's redraw is to the window system.
void fillBoth(Windows& w) {
    ++w.frame;
    Uint8 r = static_cast<Uint8>(w.frame * 53), g = static_cast<Uint8>(w.frame * 97);
    Uint8 b = static_cast<Uint8>(w.frame * 29 + 1);
    SDL_FillRect(w.overviewSurface, nullptr, SDL_MapRGB(w.overviewSurface->format, r, g, b));
    if (w.modeSurface) {
        SDL_FillRect(w.modeSurface, nullptr, SDL_MapRGB(w.modeSurface->format, r, g, b));
    }
}

// The viewer rewrites its titles on every release; the overview's text changes with each move.
void setTitles(Windows& w) {
    static const char* const names[] = {"4 BPP mode ", "8 BPP mode ", "15 BPP mode ",
                                        "24 BPP (MDEC) mode "};
    char text[64];
    std::snprintf(text, sizeof text, "(frame %u) [W:%03d, H:%03d] ", w.frame, w.selectionW,
                  w.selectionH);
    SDL_SetWindowTitle(w.overview, text);
    const char* name = names[static_cast<int>(w.view)];
    if (std::strcmp(name, w.modeTitle) != 0) {
        std::snprintf(w.modeTitle, sizeof w.modeTitle, "%s", name);
        SDL_SetWindowTitle(w.mode, name);
    }
}

void keyDown(Windows& w, const SDL_KeyboardEvent& key) {
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    if (shift) {
        switch (key.keysym.sym) {
            case SDLK_a: w.selectionW -= 8; break;
            case SDLK_d: w.selectionW += 8; break;
            case SDLK_w: w.selectionH -= 8; break;
            case SDLK_s: w.selectionH += 8; break;
            default: break;
        }
        w.selectionW = std::clamp(w.selectionW, 64, 384);
        w.selectionH = std::clamp(w.selectionH, 64, 504);
    }
    // The viewer sizes the Mode viewer and fetches its surface on every redraw of an indexed view.
    if (indexed(w.view)) fetchModeSurface(w);
    fillBoth(w);
}

void pointerMoved(Windows& w) {
    if (indexed(w.view)) fetchModeSurface(w);
    fillBoth(w);
}

void keyUp(Windows& w, const SDL_KeyboardEvent& key) {
    switch (key.keysym.sym) {
        case SDLK_1: w.view = View::Bpp4; break;
        case SDLK_2: w.view = View::Bpp8; break;
        case SDLK_9: w.view = View::Bpp15; break;
        case SDLK_0: w.view = View::Bpp24; break;
        default: setTitles(w); return;
    }
    fetchModeSurface(w);
    fillBoth(w);
    setTitles(w);
}

}  // namespace

int main(int, char**) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    Windows w;
    w.overview =
        SDL_CreateWindow("VRAM overview", SDL_WINDOWPOS_UNDEFINED, 32, 1024, 512, SDL_WINDOW_SHOWN);
    if (!w.overview) return 1;
    w.overviewSurface = SDL_GetWindowSurface(w.overview);
    int x = 0, y = 0;
    SDL_GetWindowPosition(w.overview, &x, &y);
    w.mode = SDL_CreateWindow("Mode viewer", SDL_WINDOWPOS_UNDEFINED, y + 512, 1024, 512,
                              SDL_WINDOW_SHOWN);
    if (!w.mode) return 1;
    w.modeSurface = SDL_GetWindowSurface(w.mode);
    if (!w.overviewSurface || !w.modeSurface) return 1;

    // A colour the start-up probe looks for: red 0x20, green 0x80, blue 0xC0.
    for (SDL_Surface* surface : {w.overviewSurface, w.modeSurface}) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x20, 0x80, 0xC0));
    }

    for (bool running = true; running;) {
        SDL_UpdateWindowSurface(w.overview);
        SDL_UpdateWindowSurface(w.mode);
        SDL_Event event;
        if (!SDL_WaitEvent(&event)) break;
        switch (event.type) {
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
                break;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_ESCAPE) running = false;
                else keyDown(w, event.key);
                break;
            case SDL_KEYUP: keyUp(w, event.key); break;
            // The viewer's drag: a button press or motion with the left button held over the
            // overview redraws as a move key's press; the release rewrites the titles.
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT) pointerMoved(w);
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.state & SDL_BUTTON_LMASK) pointerMoved(w);
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT) setTitles(w);
                break;
            default: break;
        }
    }
    SDL_DestroyWindow(w.mode);
    SDL_DestroyWindow(w.overview);
    SDL_Quit();
    return 0;
}
