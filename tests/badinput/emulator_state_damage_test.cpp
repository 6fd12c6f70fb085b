// The save states real emulators wrote (tests/fixtures/states) through the real binary: each
// opens silently to the pattern its program drew; cut short, corrupted, or with a section whose
// size lies, each ends with one line that names the format and the damage, and exit 1.
#include "bad_input_harness.h"
#include "emulator_states.h"
#include "gzip_fixtures.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Runs the viewer on save-state fixtures, first untouched and then damaged in memory. Both suites
// are table driven: a row names a fixture, emulatorStateBytes loads its bytes, and the test writes
// them to game.state in the fixture's directory before checking the outcome. Damaged rows also
// carry a function that alters the bytes and the message it must lead to. Two helpers let those
// functions aim by content instead of by fixed offsets: one finds the image, the other walks
// Mednafen sections.
struct RealStateCase {
    const char* name;
    const char* fixture;
};

const RealStateCase kRealStates[] = {
    {"mednafen_slot_save", "mednafen-slot.mc0"},
    {"mednafen_autosave", "mednafen-autosave.mca"},
    {"retroarch_beetle_rzip", "retroarch-beetle-rzip.state"},
    {"retroarch_beetle_bare", "retroarch-beetle.state.gz"},
    {"web_retroarch_pcsx_rearmed", "web-pcsx-rearmed.state.gz"},
    {"web_retroarch_beetle", "web-beetle.state.gz"},
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; without it a failure prints the struct's raw bytes.
void PrintTo(const RealStateCase& c, std::ostream* os) { *os << c.name; }

class RealState : public BadInput, public ::testing::WithParamInterface<RealStateCase> {};

TEST_P(RealState, OpensSilentlyToThePatternItsProgramDrew) {
    const std::vector<Uint8> bytes = emulatorStateBytes(GetParam().fixture);
    // Stops here so that an unreadable fixture is reported as that, not as the viewer failing on
    // an empty file.
    ASSERT_FALSE(bytes.empty()) << "cannot read " << GetParam().fixture;
    write(path("game.state"), bytes);
    expectTaken(path("game.state"), patternVram());
}

INSTANTIATE_TEST_SUITE_P(EmulatorStates, RealState, ::testing::ValuesIn(kRealStates),
                         [](const ::testing::TestParamInfo<RealStateCase>& info) {
                             // Becomes part of the test's name, so each row's name must be unique
                             // in its table and use only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// Where the pattern's image starts in a state's uncompressed bytes.
size_t imageAt(const std::vector<Uint8>& state) {
    const std::vector<Uint8> pattern = patternVram();
    // When the pattern is absent, search returns end() and the result is state.size(), not an
    // error value.
    return static_cast<size_t>(std::search(state.begin(), state.end(), pattern.begin(), pattern.end()) -
                               state.begin());
}

// A Mednafen state (gzip'd, as Mednafen writes it) whose section `name` says it is `size` bytes.
std::vector<Uint8> withMednafenSectionSize(const std::vector<Uint8>& gzipped, const char* name,
                                           std::uint32_t size) {
    std::vector<Uint8> state = gunzipBytes(gzipped);
    const auto u32At = [&](size_t at) {
        // The top byte is widened before its shift because a Uint8 promotes to int, where 0x80 <<
        // 24 would not fit. No bounds are checked: the caller ensures that at + 4 bytes exist.
        return static_cast<std::uint32_t>(state[at] | state[at + 1] << 8 | state[at + 2] << 16 |
                                          static_cast<std::uint32_t>(state[at + 3]) << 24);
    };
    // After the 32-byte header and the preview, sections of a 32-byte name and a u32 size.
    size_t at = 32 + static_cast<size_t>(u32At(24)) * u32At(28) * 3;
    // A name and size take 36 bytes, so the condition keeps both reads below inside the state.
    while (at + 36 <= state.size()) {
        const std::uint32_t length = u32At(at + 32);
        if (std::strncmp(reinterpret_cast<const char*>(&state[at]), name, 32) == 0) {
            // Only the size field changes, low byte first: 0x7FFFFFF0 is stored as F0 FF FF 7F.
            // The section's data and the state's length stay as they were.
            for (int i = 0; i < 4; ++i) state[at + 32 + i] = static_cast<Uint8>(size >> (8 * i));
            return gzipBytes(state);
        }
        // A section at 32 with 100 bytes of data puts the next one at 32 + 36 + 100 = 168.
        at += 36 + length;
    }
    // Empty means that no section has this name; the test's check for empty damaged bytes then
    // fails.
    return {};
}

struct DamageCase {
    const char* name;
    const char* fixture;
    std::function<std::vector<Uint8>(const std::vector<Uint8>& state)> damage;
    const char* line;  // what follows "cannot read 'PATH': "
};

const DamageCase kDamages[] = {
    {"mednafen_slot_save_cut_in_half", "mednafen-slot.mc0",
     [](const auto& s) { return cut(s, s.size() / 2); },
     "a Mednafen or Beetle PSX save state, cut short in its compressed data"},
    {"mednafen_autosave_gpu_section_past_its_end", "mednafen-autosave.mca",
     [](const auto& s) { return withMednafenSectionSize(s, "GPU", 0x7FFFFFF0u); },
     "a Mednafen or Beetle PSX save state, its section 'GPU' runs past the state's end"},
    {"retroarch_rzip_cut_in_a_chunk", "retroarch-beetle-rzip.state",
     [](const auto& s) { return cut(s, 20000); },
     "a RetroArch save state of Beetle PSX, cut short in its compressed data"},
    // The first chunk's zlib header (after the 20-byte RZIP header and the chunk's length).
    {"retroarch_rzip_chunk_header_broken", "retroarch-beetle-rzip.state",
     [](auto s) {
         // Byte 24 starts the zlib header and 25 ends it. Read as a big-endian number, the pair
         // must be a multiple of 31, so a change of one always breaks it: 0x789C is 31 * 996,
         // 0x789D leaves 1.
         s[25] ^= 0x01;
         return s;
     },
     "a RetroArch save state, corrupt in its compressed data (zlib: incorrect header check)"},
    {"retroarch_bare_beetle_cut_in_its_ram", "retroarch-beetle.state.gz",
     [](const auto& s) { return cut(s, 1000000); },
     "a RetroArch save state of Beetle PSX, cut short between its sections"},
    {"retroarch_bare_beetle_cut_in_its_vram", "retroarch-beetle.state.gz",
     [](const auto& s) { return cut(s, imageAt(s) + kImageBytes / 2); },
     "a RetroArch save state of Beetle PSX, cut short inside its VRAM"},
    {"web_pcsx_rearmed_cut_before_its_vram", "web-pcsx-rearmed.state.gz",
     [](const auto& s) { return cut(s, imageAt(s) - 1000); },
     "a RetroArch save state of PCSX-ReARMed, cut short before its VRAM"},
    {"web_pcsx_rearmed_cut_in_its_vram", "web-pcsx-rearmed.state.gz",
     [](const auto& s) { return cut(s, imageAt(s) + kImageBytes - 1); },
     "a RetroArch save state of PCSX-ReARMed, cut short inside its VRAM"},
    {"web_beetle_16_mib_cut_in_its_vram", "web-beetle.state.gz",
     [](const auto& s) { return cut(s, imageAt(s) + 1); },
     "a RetroArch save state of Beetle PSX, cut short inside its VRAM"},
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedRealState : public BadInput, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedRealState, EndsWithOneLineNamingFormatAndDamage) {
    const DamageCase& c = GetParam();
    const std::vector<Uint8> state = emulatorStateBytes(c.fixture);
    ASSERT_FALSE(state.empty()) << "cannot read " << c.fixture;
    const std::vector<Uint8> damaged = c.damage(state);
    ASSERT_FALSE(damaged.empty());
    // Guards against a damage function that changed nothing, which would hand the viewer an intact
    // state.
    ASSERT_NE(damaged, state);
    write(path("game.state"), damaged);
    expectRefused(path("game.state"), "cannot read '" + path("game.state") + "': " + c.line);
}

INSTANTIATE_TEST_SUITE_P(EmulatorStates, DamagedRealState, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
