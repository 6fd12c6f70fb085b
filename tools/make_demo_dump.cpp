// make_demo_dump: writes the demonstration VRAM image as a raw dump or a save state.
#include "synthetic_vram.h"

#include <cstdio>
#include <cstring>

// Reads all the arguments first, then builds the image in memory, wraps it if a save state was
// asked for, and writes it in one go. A usage error therefore leaves OUTPUT untouched. The exit
// status is 0 for success or help, 1 when writing fails and 2 for bad arguments.
static const char kUsage[] =
    "usage: make_demo_dump [--epsxe | --nopsx] [--] OUTPUT\n"
    "       make_demo_dump -h | --help\n"
    "\n"
    "Writes the demonstration VRAM image to OUTPUT: a raw 1 MiB dump, or with --epsxe an\n"
    "ePSXe save state, with --nopsx a no$psx snapshot. The options may also follow OUTPUT;\n"
    "after --, an OUTPUT that begins with - is taken as a name.\n";

int main(int argc, char** argv) {
    enum { Raw, Epsxe, NoPsx } kind = Raw;
    int kinds = 0;
    const char* output = nullptr;
    int outputs = 0;
    bool operandsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone - counts as a file name, and so does an empty argument, whose second character is
        // not read.
        if (operandsOnly || arg[0] != '-' || arg[1] == '\0') {
            output = arg;
            ++outputs;
        } else if (std::strcmp(arg, "--") == 0) {
            operandsOnly = true;
        } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (std::strcmp(arg, "--epsxe") == 0 || std::strcmp(arg, "--nopsx") == 0) {
            // The third character tells the two apart: e in --epsxe, n in --nopsx.
            kind = arg[2] == 'e' ? Epsxe : NoPsx;
            ++kinds;
        } else {
            std::fprintf(stderr, "make_demo_dump: unknown option '%s'\n%s", arg, kUsage);
            return 2;
        }
    }
    // Both are counts, so repeating --epsxe or naming two outputs is refused instead of the last
    // one winning.
    if (outputs != 1 || kinds > 1) {
        std::fprintf(stderr, "make_demo_dump: %s\n%s",
                     outputs != 1 ? "give one OUTPUT" : "give one kind at most", kUsage);
        return 2;
    }
    std::vector<Uint8> vram = makeDemoVram();
    if (kind == Epsxe) vram = wrapAsEpsxe(vram);
    else if (kind == NoPsx) vram = wrapAsNoPsx(vram);
    if (!writeFileBytes(output, vram)) {
        std::fprintf(stderr, "make_demo_dump: cannot write '%s'\n", output);
        return 1;
    }
    return 0;
}
