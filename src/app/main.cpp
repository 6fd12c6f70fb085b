// Process entry: SDL's main library supplies it on Windows, with UTF-8 arguments.
#include "app/viewer.h"

#include <SDL_main.h>

int main(int argc, char** argv) {
    return runViewer(argc, argv);
}
