// Command-line texts: usage, version, and the notice for an unused argument.
#include "app/command_line.h"

#include "platform/files.h"

#include <cstring>

#ifndef VRAMVIEW_VERSION
#error "VRAMVIEW_VERSION comes from the project's version in CMakeLists.txt"
#endif

// Classifies the command line and builds the texts for it, leaving printing and exiting to the
// callers. The request and the notice both ask pathExists about a lone argument, so they agree
// that an existing path is input, even one spelled like an option. Nothing is kept between calls,
// but the answers depend on the file system at that moment.
CommandLineRequest commandLineRequest(int argc, char** argv) {
    // The count is tested first, so argv[1] is read only when there is exactly one argument.
    // Options combined with anything else are not recognised: "--help --version" gives argc 3 and
    // therefore Run.
    if (argc != 2 || pathExists(argv[1])) return CommandLineRequest::Run;
    const char* arg = argv[1];
    if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
        return CommandLineRequest::Help;
    }
    if (std::strcmp(arg, "--version") == 0) return CommandLineRequest::Version;
    // An unknown option such as "-x" ends here too, and is later reported by unusedArgumentNotice
    // as a path that does not exist.
    return CommandLineRequest::Run;
}

const char* usageText() {
    // Adjacent literals join into one string with static storage, so the pointer stays valid and
    // must not be freed. The text repeats by hand what other code decides, such as the name
    // vram.bin, which is kDefaultInputPath in input_choice.cpp; change both together.
    return "usage: vramview [DUMP]\n"
           "       vramview -h | --help | --version\n"
           "\n"
           "Shows a PlayStation VRAM dump (1 MiB: 1024 x 512 16-bit words) in two windows\n"
           "(one holding both on SDL's Wayland driver, and once an X11 window manager\n"
           "refuses a place the viewer asks for).\n"
           "The input is DUMP if it names an existing path, else vram.bin in the working\n"
           "directory, else a file dropped on the overview window.\n"
           "\n"
           "Files, each as it is or gzip-compressed:\n"
           "  raw VRAM dump       any first five bytes     image at byte 0\n"
           "  ePSXe save state    first bytes \"ePSXe\"      image at byte 2569183\n"
           "  no$psx snapshot     first bytes \"NO$PS\"      image at byte 2658416\n"
           "1 MiB is read from there; a shorter file replaces only the start of the image,\n"
           "and one line on standard error says how many image bytes it held.\n"
           "Save states, told by their bytes, whatever their names:\n"
           "  RetroArch           PCSX-ReARMed or Beetle PSX core; RZIP-compressed or not\n"
           "  Mednafen            slot saves (.mc0-.mc9) and the autosave (.mca)\n"
           "  DuckStation         uncompressed, deflate, zstd or xz data\n"
           "  PCSX-Redux          gzip'd\n"
           "  PCSX-ReARMed        its own state, gzip'd or not\n"
           "and zlib, zstd or xz data around any file above. A state gives its whole\n"
           "image; a damaged one ends the viewer with one line naming what is wrong.\n"
           "\n"
           "Keys:\n"
           "  W A S D            move the selection by 8 rows or words (Ctrl: 1)\n"
           "  Shift + W A S D    make the selection 8 rows shorter, 8 words narrower,\n"
           "                     8 rows taller, 8 words wider (Ctrl+Shift too)\n"
           "  Up Down            move the CLUT marker by 8 rows (Ctrl: 1)\n"
           "  Left Right         move the CLUT marker by one CLUT\n"
           "  `                  reverse the grayscale ramp\n"
           "  1 / Shift+1        4 BPP view, grayscale / CLUT palette (on release)\n"
           "  2 / Shift+2        8 BPP view, grayscale / CLUT palette (on release)\n"
           "                     (the CLUT only with Shift still held at the release)\n"
           "  9, 0               15 BPP, 24 BPP (MDEC) view of the whole VRAM (on release)\n"
           "  Enter              reload the file\n"
           "  Escape             quit\n"
           "  Ctrl over the Mode viewer shows the VRAM position under the pointer.\n"
           "Keys follow the keyboard layout; a key it does not type (W A S D on Cyrillic\n"
           "or Greek, ` where the key left of 1 types something else) is at its US place.\n"
           "\n"
           "Mouse, over the overview (drag to follow the pointer):\n"
           "  left button        put the selection's top-left corner there\n"
           "  Shift + left       put the selection's bottom-right corner there (size in 8s)\n"
           "  right button       put the CLUT marker there (snapped to one CLUT)\n"
           "\n"
           "Exit codes:\n"
           "  0    Escape, or a window closed\n"
           "  1    no display, a window or buffer cannot be made, or the dump cannot be\n"
           "       opened, read or decompressed (one line on standard error)\n"
           "  255  the wait for a dropped file was cancelled (-1)\n";
}

std::string versionText() {
    // The std::string comes first so that + concatenates; two string literals cannot be added.
    return std::string("vramview ") + VRAMVIEW_VERSION;
}

std::string unusedArgumentNotice(int argc, char** argv, const char* instead) {
    // Covers an argc of 0 as well as 1, so argv[1] is not touched without an argument.
    if (argc < 2) return std::string();
    if (argc == 2) {
        if (pathExists(argv[1])) return std::string();
        // The caller's phrase completes the sentence, as in "'x.bin' does not exist; opening
        // vram.bin". No newline is added; chooseInputPath supplies it when printing.
        return "'" + std::string(argv[1]) + "' does not exist; " + instead;
    }
    // argc includes the program name, hence the subtraction: argc 3 reports "2 arguments given".
    // The paths are not checked here, since none of them is taken.
    return std::to_string(argc - 1) + " arguments given, but only a single path is taken; " +
           instead;
}
