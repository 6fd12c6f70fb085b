// The save states of today's emulators, made here from their layouts: each opens to exactly its
// image, from memory and from a file, and each lie or cut gives one line naming the format and
// the damage while the image stays as it was.
#include "vram/dump_reader.h"
#include "vram/state_walkers.h"

#include "gzip_fixtures.h"
#include "state_fixtures.h"
#include "surface_fixtures.h"
#include "synthetic_vram.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// 1024 x 512 words of two bytes.
constexpr size_t kImage = 1048576;

// Never lengthens: a length beyond the end gives the bytes back unchanged instead of padding them
// with zeros.
std::vector<Uint8> cut(std::vector<Uint8> bytes, size_t length) {
    bytes.resize(std::min(length, bytes.size()));
    return bytes;
}

// Overwrites four bytes with the value, low byte first, so 100000 (0x000186A0) is stored as A0 86
// 01 00. The vector is taken by value, so the caller's copy stays as it was and calls can be
// nested. at + 4 must not go past the end.
std::vector<Uint8> with32(std::vector<Uint8> bytes, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<Uint8>(value >> (8 * i));
    return bytes;
}

// An XOR with a non-zero value is certain to change the byte, whatever it held. A version byte of
// 1 becomes 0x5B, which is the 91 expected from the damaged RASTATE below.
std::vector<Uint8> flipped(std::vector<Uint8> bytes, size_t at) {
    bytes[at] ^= 0x5A;
    return bytes;
}

// Gives the position of the first match, or bytes.size() when there is none, so the result may be
// used as an index only if the text is known to be present.
size_t find(const std::vector<Uint8>& bytes, const std::string& text) {
    const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    return static_cast<size_t>(at - bytes.begin());
}

// Reads the bytes both ways the viewer can: from memory, and through a file (where a state is
// read only as far as its walk needs). Both must agree; the first is returned.
struct BothReads {
    VramReadResult result;
    std::vector<Uint8> image;
    // Starts as false, so a temporary file that cannot be made shows up as a disagreement and does
    // not pass unnoticed.
    bool agree = false;
};

// Both images begin as copies of previous, so a read that writes nothing leaves them equal to it;
// the damage tests depend on this. previous must be a whole image, since the readers get only a
// pointer to it.
BothReads readBothWays(const std::vector<Uint8>& bytes, const std::vector<Uint8>& previous) {
    BothReads both;
    both.image = previous;
    both.result = readVramImageFromBytes(bytes.data(), bytes.size(), both.image.data());
    std::vector<Uint8> fromFile = previous;
    std::FILE* file = temporaryFileWith(bytes);
    if (!file) return both;
    const VramReadResult viaFile = readVramImage(file, fromFile.data());
    std::fclose(file);
    // A gzip file is only read through the file; memory starts one layer in.
    const bool gzip = bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
    // With gzip there is no second reading to compare with: the file's result replaces the one
    // from memory, and agree is set without a comparison.
    if (gzip) {
        both.result = viaFile;
        both.image = fromFile;
        both.agree = true;
        return both;
    }
    // Agreement covers the kind, the byte count, both failure texts and the image itself. A file
    // read that stops early must therefore report the same as one that had all the bytes in
    // memory.
    both.agree = viaFile.kind == both.result.kind && viaFile.imageBytes == both.result.imageBytes &&
                 viaFile.stateFailure == both.result.stateFailure &&
                 viaFile.inflateFailure == both.result.inflateFailure && fromFile == both.image;
    return both;
}

// A case's description as a test name: letters and digits, the rest '_'.
std::string testNameOf(const char* description) {
    // "Mednafen's older magic" becomes "Mednafen_s_older_magic". GoogleTest needs the names within
    // a suite to be unique, so two descriptions must differ in more than punctuation.
    std::string name;
    for (const char* c = description; *c; ++c) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can have.
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

// make wraps a given image into a whole file. The table holds functions and not finished files, so
// each state of a megabyte or more is built only when its test runs.
struct OpenCase {
    const char* name;
    std::function<std::vector<Uint8>(const std::vector<Uint8>&)> make;
    DumpKind kind;
};

// In order: Beetle PSX's form or not, the preview's width and height, the older magic, big-endian.
// The cases below that spell out a layout use the same order.
const MednafenLayout kSlotSave = {false, 320, 240, false, false};
const MednafenLayout kAutosave = {false, 0, 0, false, false};
const MednafenLayout kBeetle = {true, 0, 0, false, false};

// The kind expected is that of the save state and not of the compression around it: a gzip, zlib,
// zstd or xz layer leaves no trace in it, so xz around an ePSXe state is still ePSXe. RetroArch is
// the exception among the wrappers, as it stays the kind whichever core's state is inside.
const OpenCase kOpenCases[] = {
    {"RetroArch RASTATE of PCSX-ReARMed", [](const auto& v) { return rastateBytes(pcsxRearmedState(v)); },
     DumpKind::RetroArch},
    {"RetroArch RASTATE of Beetle PSX", [](const auto& v) { return rastateBytes(mednafenState(v, kBeetle)); },
     DumpKind::RetroArch},
    {"RetroArch RASTATE without replay or achievements",
     [](const auto& v) { return rastateBytes(mednafenState(v, kBeetle), false, false); }, DumpKind::RetroArch},
    {"RetroArch RZIP around RASTATE of Beetle PSX",
     [](const auto& v) { return rzipBytes(rastateBytes(mednafenState(v, kBeetle))); }, DumpKind::RetroArch},
    {"RetroArch RZIP around RASTATE of PCSX-ReARMed",
     [](const auto& v) { return rzipBytes(rastateBytes(pcsxRearmedState(v))); }, DumpKind::RetroArch},
    {"RetroArch RZIP around a bare core state, odd chunk size",
     [](const auto& v) { return rzipBytes(pcsxRearmedState(v), 100000); }, DumpKind::RetroArch},
    {"bare PCSX-ReARMed core state", [](const auto& v) { return pcsxRearmedState(v); }, DumpKind::PcsxRearmed},
    {"PCSX-ReARMed gzip'd, as the standalone frontends write it",
     [](const auto& v) { return gzipBytes(pcsxRearmedState(v)); }, DumpKind::PcsxRearmed},
    {"Mednafen slot save, gzip'd, with a 320 x 240 preview",
     [](const auto& v) { return gzipBytes(mednafenState(v, kSlotSave)); }, DumpKind::Mednafen},
    {"Mednafen autosave, no preview", [](const auto& v) { return mednafenState(v, kAutosave); },
     DumpKind::Mednafen},
    {"Mednafen's older magic",
     [](const auto& v) { return mednafenState(v, {false, 16, 8, true, false}); }, DumpKind::Mednafen},
    {"Mednafen state written big-endian",
     [](const auto& v) { return mednafenState(v, {false, 0, 0, false, true}); }, DumpKind::Mednafen},
    {"Beetle PSX core state, zero-padded to 16 MiB", [](const auto& v) { return mednafenState(v, kBeetle); },
     DumpKind::Mednafen},
    {"DuckStation 58-like, no compression", [](const auto& v) { return duckstationState(v, 0, 58, false); },
     DumpKind::DuckStation},
    {"DuckStation 58-like, zlib", [](const auto& v) { return duckstationState(v, 1, 58, false); },
     DumpKind::DuckStation},
    {"DuckStation 58-like, zstd", [](const auto& v) { return duckstationState(v, 2, 58, false); },
     DumpKind::DuckStation},
    {"DuckStation 58-like, xz", [](const auto& v) { return duckstationState(v, 3, 58, false); },
     DumpKind::DuckStation},
    {"DuckStation 69-like with a screenshot, no compression",
     [](const auto& v) { return duckstationState(v, 0, 69, true); }, DumpKind::DuckStation},
    {"DuckStation 69-like with a screenshot, zlib",
     [](const auto& v) { return duckstationState(v, 1, 69, true); }, DumpKind::DuckStation},
    {"DuckStation 69-like with a screenshot, zstd",
     [](const auto& v) { return duckstationState(v, 2, 69, true); }, DumpKind::DuckStation},
    {"DuckStation 69-like with a screenshot, xz",
     [](const auto& v) { return duckstationState(v, 3, 69, true); }, DumpKind::DuckStation},
    {"PCSX-Redux, gzip'd protobuf", [](const auto& v) { return pcsxReduxState(v); }, DumpKind::PcsxRedux},
    {"zstd around a PCSX-ReARMed state", [](const auto& v) { return zstdBytes(pcsxRearmedState(v)); },
     DumpKind::PcsxRearmed},
    {"xz around a Mednafen state", [](const auto& v) { return xzBytes(mednafenState(v, kAutosave)); },
     DumpKind::Mednafen},
    {"zlib around a RetroArch state",
     [](const auto& v) { return zlibBytes(rastateBytes(pcsxRearmedState(v))); }, DumpKind::RetroArch},
    // A file cut after the image: what the block claims past the file is never needed.
    {"RetroArch RASTATE whose MEM block claims more than the file holds",
     [](const auto& v) {
         // Without the replay and achievements blocks MEM is the first block. Its size then
         // follows 8 bytes of magic and version and 4 bytes of name, at byte 12.
         std::vector<Uint8> s = rastateBytes(mednafenState(v, kAutosave), false, false);
         // The size becomes 0xEEEEEEEE, about 4 GB, while the state itself stays complete.
         for (int i = 0; i < 4; ++i) s[12 + i] = 0xEE;
         return s;
     },
     DumpKind::RetroArch},
    {"zstd around a raw dump", [](const auto& v) { return zstdBytes(v); }, DumpKind::Raw},
    {"xz around an ePSXe state", [](const auto& v) { return xzBytes(wrapAsEpsxe(v)); }, DumpKind::Epsxe},
};

// GoogleTest finds this through the type's namespace and prints the case's name; otherwise it
// would dump the struct's raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class StateOpens : public ::testing::TestWithParam<OpenCase> {};

// Image and previous come from different seeds, so bytes that the read left out would still hold
// the old noise and fail the comparison.
TEST_P(StateOpens, ToExactlyItsImage) {
    const OpenCase& c = GetParam();
    const std::vector<Uint8> image = makeNoiseVram(101);
    const std::vector<Uint8> previous = makeNoiseVram(102);
    const BothReads read = readBothWays(c.make(image), previous);
    EXPECT_TRUE(read.agree) << "memory and file reads differ";
    EXPECT_EQ(read.result.stateFailure, "");
    EXPECT_EQ(read.result.inflateFailure, "");
    EXPECT_EQ(read.result.error, 0);
    // Compared as int so that a failure prints the enumerators' numbers.
    EXPECT_EQ(static_cast<int>(read.result.kind), static_cast<int>(c.kind));
    EXPECT_EQ(read.result.imageBytes, kImage);
    // The comparison is made inside EXPECT_TRUE, so a failure prints this one message and not
    // elements of two vectors of a megabyte.
    EXPECT_TRUE(read.image == image) << "the image read is not the state's";
}

// Each case becomes a test of its own that can be run alone, for example
// SaveStates/StateOpens.ToExactlyItsImage/bare_PCSX_ReARMed_core_state.
INSTANTIATE_TEST_SUITE_P(SaveStates, StateOpens, ::testing::ValuesIn(kOpenCases),
                         [](const ::testing::TestParamInfo<OpenCase>& info) {
                             return testNameOf(info.param.name);
                         });

// make gets a good image and returns a file with one thing wrong in it. The few that ignore the
// image need no VRAM for their damage.
struct DamageCase {
    const char* name;
    std::function<std::vector<Uint8>(const std::vector<Uint8>&)> make;
    const char* failure;  // the whole line after "cannot read 'x': "; a prefix when it ends in '*'
};

// Overwrites the size of the MEM block at byte 12, which is its place only because both optional
// blocks are left out. The data behind it keeps its real length, so the size is the only lie.
std::vector<Uint8> rastateWithMemSize(const std::vector<Uint8>& v, std::uint32_t size) {
    std::vector<Uint8> state = rastateBytes(mednafenState(v, kAutosave), false, false);
    return with32(state, 12, size);
}

// A section begins with a name field of 32 bytes and its size follows, so the size is at
// gpuSectionAt + 32. The places are looked up in the undamaged state, before the change.
std::vector<Uint8> beetleWithGpuSectionSize(const std::vector<Uint8>& v, std::uint32_t size) {
    std::vector<Uint8> state = mednafenState(v, kBeetle);
    return with32(state, mednafenPlaces(state).gpuSectionAt + 32, size);
}

// The variable's size is stored in the four bytes directly before its data, so it is found by
// stepping back from the VRAM.
std::vector<Uint8> beetleWithGpuRamSize(const std::vector<Uint8>& v, std::uint32_t size) {
    std::vector<Uint8> state = mednafenState(v, kBeetle);
    return with32(state, mednafenPlaces(state).vramAt - 4, size);
}

// The expected lines also fix how much is known when the damage is met: a wrapper broken in its
// header is only "a RetroArch save state", while one broken further on already names the core, as
// in "of Beetle PSX".
const DamageCase kDamageCases[] = {
    {"RZIP cut inside its chunks",
     [](const auto& v) { return cut(rzipBytes(rastateBytes(mednafenState(v, kBeetle))), 30000); },
     "a RetroArch save state of Beetle PSX, cut short in its compressed data"},
    {"RZIP with a corrupt chunk",
     [](const auto& v) {
         // The changed byte is half-way through the file, so the chunks before it still inflate
         // and the core's name can appear in the message.
         const std::vector<Uint8> s = rzipBytes(rastateBytes(mednafenState(v, kBeetle)));
         return flipped(s, s.size() / 2);
     },
     "a RetroArch save state of Beetle PSX, corrupt in its compressed data (zlib: *"},
    {"RZIP that says it holds 4 GiB",
     [](const auto& v) {
         std::vector<Uint8> s = rzipBytes(rastateBytes(pcsxRearmedState(v)));
         // The size occupies bytes 12 to 19, low byte first. Setting byte 16 adds 4,294,967,296 to
         // it, so the number in the message begins with "4,".
         s[16] = 1;  // the high word of the u64 size
         return s;
     },
     "a RetroArch save state, its header says it holds 4,*"},
    {"RZIP with a chunk size of 0", [](const auto& v) { return with32(rzipBytes(v), 8, 0); },
     "a RetroArch save state, its chunk size is 0 bytes"},
    {"RZIP holding no PlayStation state", [](const auto& v) { return rzipBytes(v); },
     "a RetroArch save state, it holds no PlayStation state this viewer reads"},
    {"RZIP header alone", [](const auto& v) { return cut(rzipBytes(v), 12); },
     "a RetroArch save state, cut short in its header"},
    {"RASTATE cut inside its core's VRAM",
     [](const auto& v) { return cut(rastateBytes(pcsxRearmedState(v)), 3000000); },
     "a RetroArch save state of PCSX-ReARMed, cut short inside its VRAM"},
    {"RASTATE whose MEM block ends before the VRAM", [](const auto& v) { return rastateWithMemSize(v, 100000); },
     "a RetroArch save state of Beetle PSX, its core's state ends before its VRAM"},
    {"RASTATE holding another core's state",
     [](const auto&) { return rastateBytes(std::vector<Uint8>(5000, 0x33)); },
     "a RetroArch save state, its core's state is of no kind this viewer reads"},
    {"RASTATE with no MEM block",
     [](const auto&) {
         std::vector<Uint8> s = rastateBytes({}, true, true);
         // Only the name changes and the block's size stays right, so the walk can step over it
         // like any unknown block and reach the end without having met a core state.
         std::memcpy(s.data() + find(s, "MEM "), "XYZ ", 4);
         return s;
     },
     "a RetroArch save state, it holds no core state"},
    {"RASTATE of version 2", [](const auto& v) { return flipped(rastateBytes(pcsxRearmedState(v)), 7); },
     "a RetroArch save state, its version is 91, not 1"},
    {"RASTATE cut in its replay block",
     [](const auto& v) { return cut(rastateBytes(pcsxRearmedState(v)), 900); },
     "a RetroArch save state, cut short in its block 'RPLY'"},
    {"PCSX-ReARMed GPU block of another version",
     [](const auto& v) { return pcsxRearmedState(v, 2); },
     "a PCSX-ReARMed save state, its GPU block has version 2, not 1"},
    {"PCSX-ReARMed cut before its VRAM", [](const auto& v) { return cut(pcsxRearmedState(v), 2000000); },
     "a PCSX-ReARMed save state, cut short before its VRAM"},
    {"PCSX-ReARMed cut inside its VRAM",
     [](const auto& v) { return cut(pcsxRearmedState(v), kPcsxRearmedVramAt + 5); },
     "a PCSX-ReARMed save state, cut short inside its VRAM"},
    {"Mednafen GPU section running past the state's end",
     [](const auto& v) { return beetleWithGpuSectionSize(v, 0x7FFFFFF0u); },
     "a Mednafen or Beetle PSX save state, its section 'GPU' runs past the state's end"},
    {"Mednafen GPU section shorter than its variables",
     [](const auto& v) { return beetleWithGpuSectionSize(v, 600); },
     "a Mednafen or Beetle PSX save state, a variable in its section 'GPU' runs past the section's end"},
    {"Mednafen GPU RAM of another size", [](const auto& v) { return beetleWithGpuRamSize(v, 524288); },
     "a Mednafen or Beetle PSX save state, its GPU RAM holds 524,288 bytes, not 1,048,576"},
    {"Mednafen total length ending before the GPU section",
     [](const auto& v) { return with32(mednafenState(v, kBeetle), 20, 2097152); },
     "a Mednafen or Beetle PSX save state, its section 'MAIN' runs past the state's end"},
    {"Mednafen preview whose size overflows 64 bits",
     [](const auto& v) { return with32(with32(mednafenState(v, kAutosave), 24, 0xFFFFFFFFu), 28, 0xFFFFFFFFu); },
     "a Mednafen or Beetle PSX save state, its header gives a length of *"},
    {"Mednafen preview larger than the state",
     [](const auto& v) { return with32(with32(mednafenState(v, kAutosave), 24, 100000), 28, 100000); },
     "a Mednafen or Beetle PSX save state, its header gives a length of *"},
    {"Beetle PSX state cut inside its VRAM",
     [](const auto& v) {
         const std::vector<Uint8> s = mednafenState(v, kBeetle);
         // This state is not compressed, so the cut falls exactly 1,000 bytes into the image. None
         // of those bytes may reach the caller's buffer.
         return cut(s, mednafenPlaces(s).vramAt + 1000);
     },
     "a Mednafen or Beetle PSX save state, cut short inside its VRAM"},
    {"Mednafen with no GPU section",
     [](const auto& v) {
         std::vector<Uint8> s = mednafenState(v, kAutosave);
         // Spoils the first letter of the section's name. Its size is untouched, so the walk
         // passes over it and finds no 'GPU' in the rest.
         s[mednafenPlaces(s).gpuSectionAt] = 'X';
         return s;
     },
     "a Mednafen or Beetle PSX save state, it has no section 'GPU'"},
    {"gzip'd Mednafen cut short",
     [](const auto& v) {
         const std::vector<Uint8> s = gzipBytes(mednafenState(v, kSlotSave));
         // Half of the compressed data is enough to recognise the format, so the message names
         // Mednafen and not merely gzip.
         return cut(s, s.size() / 2);
     },
     "a Mednafen or Beetle PSX save state, cut short in its compressed data"},
    {"DuckStation with an unknown compression", [](const auto& v) { return with32(duckstationState(v, 2, 69, true), 200, 7); },
     "a DuckStation save state, its data's compression is 7, none this viewer knows"},
    {"DuckStation whose data is said to be 4 GiB",
     [](const auto& v) { return with32(duckstationState(v, 2, 58, false), 208, 0xFFFFFFFFu); },
     "a DuckStation save state, its header says its data is 4,294,967,295 bytes, more than any save state"},
    {"DuckStation whose compressed data runs past the file",
     [](const auto& v) { return with32(duckstationState(v, 3, 58, false), 204, 0x7FFFFFFFu); },
     "a DuckStation save state, cut short in its compressed data"},
    {"DuckStation cut inside its zstd data",
     [](const auto& v) {
         std::vector<Uint8> s = duckstationState(v, 2, 69, true);
         // A screenshot lies in this state, so the place of the data is read from the header,
         // where it is stored at byte 212 with the low byte first.
         const std::uint32_t offset = s[212] | s[213] << 8 | s[214] << 16 | s[215] << 24;
         // The compressed size at byte 204 is set to the 5,000 bytes that are left. Header and
         // file now agree, and only the zstd stream itself can show that it is cut; in the case
         // before, the header's size ran past the file.
         return with32(cut(s, offset + 5000), 204, 5000);
     },
     "a DuckStation save state, cut short in its compressed data"},
    {"DuckStation with corrupt zstd data",
     [](const auto& v) {
         // zstd checks its frames' headers; a changed literal byte it could not tell.
         return flipped(duckstationState(v, 2, 58, false), 216);
     },
     "a DuckStation save state, corrupt in its compressed data (zstd: *"},
    {"DuckStation with corrupt deflate data",
     [](const auto& v) { return flipped(flipped(duckstationState(v, 1, 58, false), 218), 219); },
     "a DuckStation save state, corrupt in its compressed data (zlib: *"},
    {"DuckStation uncompressed, cut short", [](const auto& v) { return cut(duckstationState(v, 0, 58, false), 3000000); },
     "a DuckStation save state, cut short in its data"},
    {"DuckStation with no VRAM marker",
     [](const auto& v) {
         std::vector<Uint8> s = duckstationState(v, 0, 58, false);
         // The marker now reads "GPU-XRAM" while the data keeps its length. The state is
         // uncompressed, so the text can be found and changed directly in the file.
         s[find(s, "GPU-VRAM") + 4] = 'X';
         return s;
     },
     "a DuckStation save state, its data holds no VRAM"},
    {"DuckStation header alone", [](const auto& v) { return cut(duckstationState(v, 0, 58, false), 100); },
     "a DuckStation save state, cut short in its header"},
    {"PCSX-Redux VRAM of another size",
     [](const auto& v) { return pcsxReduxState(std::vector<Uint8>(v.begin(), v.begin() + 4096)); },
     "a PCSX-Redux save state, its VRAM holds 4,096 bytes, not 1,048,576"},
};

// Does for the damage cases what the other PrintTo does for those that open.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class StateDamage : public ::testing::TestWithParam<DamageCase> {};

// The state holds the image of seed 103 and the buffer that of seed 104. Even a few rows copied
// before the damage was noticed would make the last check fail.
TEST_P(StateDamage, IsOneLineNamingFormatAndDamageAndLeavesTheImage) {
    const DamageCase& c = GetParam();
    const std::vector<Uint8> previous = makeNoiseVram(104);
    const BothReads read = readBothWays(c.make(makeNoiseVram(103)), previous);
    EXPECT_TRUE(read.agree) << "memory and file reads differ";
    const std::string failure = reportRead("x.state", read.result, true).failure;
    const std::string expected = std::string("cannot read 'x.state': ") + c.failure;
    // The asterisk marks a line whose end is not fixed here, such as zlib's or zstd's own words.
    // Both strings are cut to the length before it; a failure shorter than that stays whole and
    // does not match.
    if (expected.back() == '*') {
        EXPECT_EQ(failure.substr(0, expected.size() - 1), expected.substr(0, expected.size() - 1));
    } else {
        EXPECT_EQ(failure, expected);
    }
    EXPECT_EQ(failure.find('\n'), std::string::npos);
    EXPECT_TRUE(read.image == previous) << "a damaged state changed the image";
}

// The suite's name differs from the one for the states that open, so the two tables may share a
// description.
INSTANTIATE_TEST_SUITE_P(SaveStates, StateDamage, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return testNameOf(info.param.name);
                         });

// What the formats' magics must not take from the older kinds: a raw dump that merely starts
// like zlib data, or holds a state's magic past its first byte, is read raw as before.
TEST(SaveStates, RawDumpsThatLookLikeLayersStayRaw) {
    const std::vector<Uint8> previous = makeNoiseVram(105);
    std::vector<Uint8> zlibLike = makeNoiseVram(106);
    // 0x78 0x9C is a valid zlib header: deflate, and 0x789C is a multiple of 31 as the format
    // demands. The first two bytes alone therefore cannot rule zlib out; the noise behind them has
    // to.
    zlibLike[0] = 0x78;
    zlibLike[1] = 0x9C;
    std::vector<Uint8> magicLate = makeNoiseVram(107);
    // The magic and its version fill bytes 1 to 8, and byte 0 stays noise.
    std::memcpy(magicLate.data() + 1, "RASTATE\x01", 8);
    // A gzip'd raw dump whose first byte starts a protobuf field, as PCSX-Redux's message does.
    std::vector<Uint8> protobufLike = makeNoiseVram(108);
    // As protobuf, 0x0A opens field 1 as a length-delimited value and 0x10 gives it 16 bytes, a
    // believable start of a message.
    protobufLike[0] = 0x0A;
    protobufLike[1] = 0x10;
    for (const std::vector<Uint8>* raw : {&zlibLike, &magicLate}) {
        const BothReads read = readBothWays(*raw, previous);
        EXPECT_TRUE(read.agree);
        EXPECT_EQ(static_cast<int>(read.result.kind), static_cast<int>(DumpKind::Raw));
        EXPECT_EQ(read.result.stateFailure, "");
        EXPECT_TRUE(read.image == *raw);
    }
    // agree is not checked here, since readBothWays sets it for a gzip file without comparing
    // anything.
    const BothReads gz = readBothWays(gzipBytes(protobufLike), previous);
    EXPECT_EQ(static_cast<int>(gz.result.kind), static_cast<int>(DumpKind::Raw));
    EXPECT_TRUE(gz.image == protobufLike);
}

// The walk stops once the image is out: a corrupt chunk after it (in Beetle PSX's zero padding,
// the last of RZIP's chunks) is never inflated.
TEST(SaveStates, DecompressionStopsOnceTheImageIsOut) {
    const std::vector<Uint8> image = makeNoiseVram(109);
    const std::vector<Uint8> previous = makeNoiseVram(110);
    std::vector<Uint8> rzip = rzipBytes(rastateBytes(mednafenState(image, kBeetle)));
    // The tenth byte from the end lies in the last chunk's compressed data, far behind the image.
    rzip[rzip.size() - 10] ^= 0xFF;
    const BothReads read = readBothWays(rzip, previous);
    EXPECT_EQ(read.result.stateFailure, "");
    EXPECT_TRUE(read.image == image);
    // The last chunk is corrupt indeed: inflated alone, zlib refuses it.
    size_t at = 20, last = at;
    // Walks the chunks from byte 20, just after the header. Each has a four-byte length, low byte
    // first, and then that many bytes: a first chunk of 1,000 bytes puts the next one at 1,024.
    // When the loop ends, last is the start of the final chunk.
    while (at + 4 <= rzip.size()) {
        last = at;
        at += 4 + (rzip[at] | rzip[at + 1] << 8 | rzip[at + 2] << 16 | static_cast<size_t>(rzip[at + 3]) << 24);
    }
    // This has to hold the last chunk inflated. In a smaller buffer even a good chunk would give
    // Z_BUF_ERROR, which is not Z_OK either, and the check would prove nothing about the
    // corruption.
    std::vector<Uint8> chunk(131072);
    // uncompress reads this as the room available and overwrites it with the length produced.
    uLongf chunkLength = chunk.size();
    EXPECT_NE(uncompress(chunk.data(), &chunkLength, rzip.data() + last + 4, rzip.size() - last - 4), Z_OK);
}

TEST(SaveStates, DuckstationMarkerIsFoundAcrossTheEndOfASearch) {
    std::vector<Uint8> data(100, 0);
    // The marker is a string with its length in front: 8 as four bytes, low byte first, then the
    // eight letters of "GPU-VRAM".
    const Uint8 marker[12] = {8, 0, 0, 0, 'G', 'P', 'U', '-', 'V', 'R', 'A', 'M'};
    std::memcpy(data.data() + 50, marker, 12);
    // Searched as the data arrives: the first search sees the marker's first 7 bytes only.
    EXPECT_EQ(findDuckstationVram(data.data(), 57, 0), kNoDuckstationVram);
    // The second search must begin at 50 or before, although 57 bytes were already searched,
    // because a marker may have started in the last bytes seen. The result is 50 + 12 = 62, the
    // first byte after the marker.
    EXPECT_EQ(findDuckstationVram(data.data(), 100, duckstationSearchResumesAt(57)), 62u);
    // A search that begins at 51 has passed the marker's first byte and must not accept the
    // remaining eleven.
    EXPECT_EQ(findDuckstationVram(data.data(), 100, 51), kNoDuckstationVram);
}

}  // namespace
