// fuzz_seeds DIR: writes the seed inputs of the load-path fuzz target into DIR. Each seed is a
// key-group header (see fuzz_input.h) and a dump made by the project's own fixture code: the
// demonstration image cut to a few sizes, the save-state magics alone and with a little data,
// save states reaching just past their image offset, 0 to 4 bytes and pseudo-random bytes, and
// gzip-compressed files: whole dumps and states, a named header, two members, an empty member,
// a stream cut short, a zero bomb and raw bytes behind the gzip magic; and a save state of each
// format of today's emulators (RetroArch's RZIP and RASTATE, PCSX-ReARMed, Mednafen and Beetle
// PSX, DuckStation in each compression, PCSX-Redux), some inside zlib, zstd or xz; and the save
// states real emulators wrote (tests/fixtures/states).
#include "emulator_states.h"
#include "fuzz_input.h"
#include "gzip_fixtures.h"
#include "state_fixtures.h"
#include "synthetic_vram.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

static std::vector<Uint8> prefix(const std::vector<Uint8>& bytes, size_t length) {
    const size_t kept = length < bytes.size() ? length : bytes.size();
    return std::vector<Uint8>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept));
}

static std::vector<Uint8> bytesOf(const char* text) {
    std::vector<Uint8> bytes;
    for (const char* c = text; *c; ++c) bytes.push_back(static_cast<Uint8>(*c));
    return bytes;
}

static std::vector<Uint8> concat(std::vector<Uint8> a, const std::vector<Uint8>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    int failures = 0;
    auto seed = [&](const std::string& name, std::vector<Uint8> header,
                    const std::vector<Uint8>& file) {
        if (!writeFileBytes(dir + "/" + name, concat(std::move(header), file))) {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", dir.c_str(), name.c_str());
            ++failures;
        }
    };
    const std::vector<Uint8> none = {0};

    const std::vector<Uint8> demo = makeDemoVram();
    for (size_t length : {5u, 2048u, 4096u, 65536u, 1048575u, 1048576u}) {
        seed("raw-" + std::to_string(length), none, prefix(demo, length));
    }
    std::vector<Uint8> longer = concat(demo, prefix(makeNoiseVram(7), 4096));
    seed("raw-longer", none, longer);

    for (size_t length = 0; length <= 4; ++length) {
        seed("tiny-" + std::to_string(length), none, prefix(bytesOf("\x10\x32\x54\x76"), length));
    }
    seed("epsxe-magic", none, bytesOf("ePSXe"));
    seed("nopsx-magic", none, bytesOf("NO$PS"));
    seed("epsxe-little", none, concat(bytesOf("ePSXe"), prefix(demo, 64)));
    seed("nopsx-little", none, concat(bytesOf("NO$PS"), prefix(demo, 64)));
    seed("epsxe-lowercase", none, concat(bytesOf("epsxe"), prefix(demo, 64)));

    // Save states up to just before, and a little past, the image offset; the fuzzer's length
    // limit keeps the inputs below their full size.
    const std::vector<Uint8> epsxe = wrapAsEpsxe(demo);
    const std::vector<Uint8> nopsx = wrapAsNoPsx(demo);
    seed("epsxe-before-image", none, prefix(epsxe, 2569183));
    seed("epsxe-into-image", none, prefix(epsxe, 2569183 + 65536));
    seed("nopsx-before-image", none, prefix(nopsx, 2658416));
    seed("nopsx-into-image", none, prefix(nopsx, 2658416 + 32768));

    seed("gzip-raw", none, gzipBytes(demo));
    seed("gzip-raw-short", none, gzipBytes(prefix(demo, 4096)));
    seed("gzip-epsxe", none, gzipBytes(epsxe));
    seed("gzip-nopsx-named", none, gzipBytes(nopsx, "snapshot.snp"));
    seed("gzip-two-members", none,
         concat(gzipBytes(prefix(demo, 2048)), gzipBytes(prefix(makeNoiseVram(3), 2048))));
    seed("gzip-empty-member", none, gzipBytes({}));
    seed("gzip-cut-short", none, prefix(gzipBytes(demo), 5000));

    // A state of each format of today's emulators, compressed where the emulator compresses it,
    // so that the walks start whole within the fuzzer's length limit; uncompressed ones are cut
    // by that limit and start the walks of cut states.
    const MednafenLayout beetle = {true, 0, 0, false, false};
    const MednafenLayout slotSave = {false, 320, 240, false, false};
    seed("retroarch-rzip-beetle", none, rzipBytes(rastateBytes(mednafenState(demo, beetle))));
    seed("retroarch-rzip-pcsx-rearmed", none, rzipBytes(rastateBytes(pcsxRearmedState(demo))));
    seed("retroarch-rastate-pcsx-rearmed", none, rastateBytes(pcsxRearmedState(demo)));
    seed("pcsx-rearmed-zstd", none, zstdBytes(pcsxRearmedState(demo)));
    seed("mednafen-slot-save-gzip", none, gzipBytes(mednafenState(demo, slotSave)));
    seed("mednafen-big-endian-xz", none, xzBytes(mednafenState(demo, {false, 0, 0, true, true})));
    seed("beetle-zlib", none, zlibBytes(mednafenState(demo, beetle)));
    for (std::uint32_t compression = 0; compression < 4; ++compression) {
        seed("duckstation-58-" + std::to_string(compression), none,
             duckstationState(demo, compression, 58, false));
        seed("duckstation-69-" + std::to_string(compression), none,
             duckstationState(demo, compression, 69, true));
    }
    seed("pcsx-redux", none, pcsxReduxState(demo));
    // The states real emulators wrote, as the repository keeps them (the large uncompressed ones
    // gzip'd, which the viewer reads too): the sections, variables and paddings real builds write.
    for (const char* fixture : kEmulatorStateFixtures) {
        const std::vector<Uint8> state = emulatorStateFileBytes(fixture);
        if (state.empty()) {
            std::fprintf(stderr, "fuzz_seeds: cannot read the emulator state %s\n", fixture);
            ++failures;
        }
        seed(std::string("emulator-") + fixture, none, state);
    }
    seed("gzip-bomb", none, gzipZeroBomb(bytesOf("ePSXe"), 256u << 20));
    seed("gzip-magic-raw", none, concat(bytesOf("\x1F\x8B"), prefix(demo, 4096)));

    seed("noise-64", none, prefix(makeNoiseVram(1), 64));
    seed("noise-1000", none, prefix(makeNoiseVram(2), 1000));

    // Key groups: the selection pushed to the right and bottom edges and grown to its limits, the
    // marker to the last row and column, and the reversed ramp first. (Index 7: 16 presses.)
    const std::vector<Uint8> toEdges = {7,
                                        encodeKeyGroup(1, false, false, 7),  // D x16
                                        encodeKeyGroup(3, true, false, 7),   // Shift+S x16
                                        encodeKeyGroup(3, true, false, 7),   // Shift+S x16
                                        encodeKeyGroup(3, true, false, 7),   // Shift+S x16
                                        encodeKeyGroup(1, true, true, 7),    // Ctrl+Shift+D x16
                                        encodeKeyGroup(5, false, false, 7),  // Down x16
                                        encodeKeyGroup(7, false, false, 7)}; // Right x16
    seed("keys-to-edges", toEdges, prefix(demo, 1048576));
    const std::vector<Uint8> toOrigin = {static_cast<Uint8>(5 | kFuzzReversedFlag),
                                         encodeKeyGroup(0, false, false, 7),  // A x16
                                         encodeKeyGroup(2, true, false, 7),   // Shift+W x16
                                         encodeKeyGroup(4, false, true, 3),   // Ctrl+Up x4
                                         encodeKeyGroup(6, false, false, 7),  // Left x16
                                         encodeKeyGroup(2, false, true, 6)};  // Ctrl+W x8
    seed("keys-to-origin", toOrigin, prefix(demo, 4096));
    return failures == 0 ? 0 : 1;
}
