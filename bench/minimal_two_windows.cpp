// The least an SDL program can do to show the viewer's two windows: the same titles, sizes and
// places, each surface filled once with one colour and presented once. It then waits for events
// until a window is closed, so it can be watched like the viewer.
#include <SDL.h>

int main(int, char**) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* overview =
        SDL_CreateWindow("VRAM overview", SDL_WINDOWPOS_UNDEFINED, 32, 1024, 512, SDL_WINDOW_SHOWN);
    if (!overview) return 1;
    SDL_Surface* overviewSurface = SDL_GetWindowSurface(overview);
    int x = 0, y = 0;
    SDL_GetWindowPosition(overview, &x, &y);
    SDL_Window* mode =
        SDL_CreateWindow("Mode viewer", SDL_WINDOWPOS_UNDEFINED, y + 512, 1024, 512, SDL_WINDOW_SHOWN);
    if (!mode) return 1;
    SDL_Surface* modeSurface = SDL_GetWindowSurface(mode);
    if (!overviewSurface || !modeSurface) return 1;

    // A colour the start-up probe looks for: red 0x20, green 0x80, blue 0xC0.
    SDL_FillRect(overviewSurface, nullptr, SDL_MapRGB(overviewSurface->format, 0x20, 0x80, 0xC0));
    SDL_FillRect(modeSurface, nullptr, SDL_MapRGB(modeSurface->format, 0x20, 0x80, 0xC0));
    SDL_UpdateWindowSurface(overview);
    SDL_UpdateWindowSurface(mode);

    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) break;
    }
    SDL_DestroyWindow(mode);
    SDL_DestroyWindow(overview);
    SDL_Quit();
    return 0;
}
