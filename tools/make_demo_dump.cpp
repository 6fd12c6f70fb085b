// make_demo_dump: writes the demonstration VRAM image as a raw dump or a save state.
#include "synthetic_vram.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_demo_dump OUTPUT [--epsxe | --nopsx]\n");
        return 2;
    }
    std::vector<Uint8> vram = makeDemoVram();
    if (argc == 3 && std::strcmp(argv[2], "--epsxe") == 0) vram = wrapAsEpsxe(vram);
    else if (argc == 3 && std::strcmp(argv[2], "--nopsx") == 0) vram = wrapAsNoPsx(vram);
    else if (argc == 3) {
        std::fprintf(stderr, "make_demo_dump: unknown kind '%s'\n", argv[2]);
        return 2;
    }
    if (!writeFileBytes(argv[1], vram)) {
        std::fprintf(stderr, "make_demo_dump: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
