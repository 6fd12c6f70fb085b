// Save states of today's emulators through the real binary: each opens silently to its image;
// each damaged one ends with one line naming the format and the damage, exit 1, no signal; a
// reload reads the state as it is then; a lying size costs no memory.
#include "bad_input_harness.h"
#include "gzip_fixtures.h"
#include "state_fixtures.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

const MednafenLayout kBeetle = {true, 0, 0, false, false};
const MednafenLayout kSlotSave = {false, 320, 240, false, false};

std::vector<Uint8> with32(std::vector<Uint8> bytes, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<Uint8>(value >> (8 * i));
    return bytes;
}

// An RZIP file whose u64 size of the whole says 4 GiB.
std::vector<Uint8> saying4GiB(std::vector<Uint8> rzip) {
    return with32(with32(rzip, 12, 0), 16, 1);
}

struct TakenStateCase {
    const char* name;
    std::function<std::vector<Uint8>(const std::vector<Uint8>& demo)> file;
};

const TakenStateCase kTakenStates[] = {
    {"beetle_16_mib_zero_padded", [](const auto& d) { return mednafenState(d, kBeetle); }},
    {"retroarch_rastate_of_beetle", [](const auto& d) { return rastateBytes(mednafenState(d, kBeetle)); }},
    {"retroarch_rzip_of_pcsx_rearmed",
     [](const auto& d) { return rzipBytes(rastateBytes(pcsxRearmedState(d))); }},
    {"mednafen_slot_save_gzip", [](const auto& d) { return gzipBytes(mednafenState(d, kSlotSave)); }},
    {"duckstation_zstd_with_screenshot", [](const auto& d) { return duckstationState(d, 2, 69, true); }},
    {"pcsx_redux", [](const auto& d) { return pcsxReduxState(d); }},
};

void PrintTo(const TakenStateCase& c, std::ostream* os) { *os << c.name; }

class TakenState : public BadInput, public ::testing::WithParamInterface<TakenStateCase> {};

TEST_P(TakenState, OpensSilentlyToItsImage) {
    write(path("game.state"), GetParam().file(demo));
    expectTaken(path("game.state"), demo);
}

INSTANTIATE_TEST_SUITE_P(SaveStates, TakenState, ::testing::ValuesIn(kTakenStates),
                         [](const ::testing::TestParamInfo<TakenStateCase>& info) {
                             return std::string(info.param.name);
                         });

struct DamagedStateCase {
    const char* name;
    std::function<std::vector<Uint8>(const std::vector<Uint8>& demo)> file;
    const char* damage;  // the line after "cannot read 'PATH': "
};

const DamagedStateCase kDamagedStates[] = {
    {"rzip_cut_short", [](const auto& d) { return cut(rzipBytes(rastateBytes(mednafenState(d, kBeetle))), 20000); },
     "a RetroArch save state of Beetle PSX, cut short in its compressed data"},
    {"rzip_lying_4_gib", [](const auto& d) { return saying4GiB(rzipBytes(rastateBytes(pcsxRearmedState(d)))); },
     "a RetroArch save state, its header says it holds 4,294,967,296 bytes, more than any save state"},
    {"rastate_cut_in_its_vram", [](const auto& d) { return cut(rastateBytes(pcsxRearmedState(d)), 3000000); },
     "a RetroArch save state of PCSX-ReARMed, cut short inside its VRAM"},
    {"beetle_16_mib_cut_before_its_gpu", [](const auto& d) { return cut(mednafenState(d, kBeetle), 1000000); },
     "a Mednafen or Beetle PSX save state, cut short between its sections"},
    {"mednafen_gzip_cut_short",
     [](const auto& d) {
         const std::vector<Uint8> s = gzipBytes(mednafenState(d, kSlotSave));
         return cut(s, s.size() / 2);
     },
     "a Mednafen or Beetle PSX save state, cut short in its compressed data"},
    {"mednafen_section_past_its_end",
     [](const auto& d) {
         std::vector<Uint8> s = mednafenState(d, kBeetle);
         return with32(s, mednafenPlaces(s).gpuSectionAt + 32, 0x7FFFFFF0u);
     },
     "a Mednafen or Beetle PSX save state, its section 'GPU' runs past the state's end"},
    {"pcsx_rearmed_gpu_block_version", [](const auto& d) { return pcsxRearmedState(d, 3); },
     "a PCSX-ReARMed save state, its GPU block has version 3, not 1"},
    {"duckstation_lying_4_gib", [](const auto& d) { return with32(duckstationState(d, 2, 58, false), 208, 0xFFFFFFFFu); },
     "a DuckStation save state, its header says its data is 4,294,967,295 bytes, more than any save state"},
    {"duckstation_xz_cut_short",
     [](const auto& d) {
         // Cut in the middle of the data, the header's sizes saying so, as a write broken off.
         const std::vector<Uint8> s = duckstationState(d, 3, 69, true);
         const std::uint32_t offset = s[212] | s[213] << 8 | s[214] << 16 | s[215] << 24;
         const size_t kept = (s.size() - offset) / 2;
         return with32(cut(s, offset + kept), 204, static_cast<std::uint32_t>(kept));
     },
     "a DuckStation save state, cut short in its compressed data"},
    {"pcsx_redux_short_vram",
     [](const auto& d) { return pcsxReduxState(cut(d, 2048)); },
     "a PCSX-Redux save state, its VRAM holds 2,048 bytes, not 1,048,576"},
};

void PrintTo(const DamagedStateCase& c, std::ostream* os) { *os << c.name; }

class DamagedState : public BadInput, public ::testing::WithParamInterface<DamagedStateCase> {};

TEST_P(DamagedState, EndsWithOneLineNamingFormatAndDamage) {
    write(path("game.state"), GetParam().file(demo));
    const ProcessResult r = runBinary({path("game.state")}, dir, kStartLimitMs);
    const std::string expected = "vramview: cannot read '" + path("game.state") + "': " + GetParam().damage;
    EXPECT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(SaveStates, DamagedState, ::testing::ValuesIn(kDamagedStates),
                         [](const ::testing::TestParamInfo<DamagedStateCase>& info) {
                             return std::string(info.param.name);
                         });

// At a reload the state is read as it is then: another state's image, or, damaged, the run's
// end with its line, as any reload that cannot read its file.
TEST_F(BadInput, ReloadReadsTheStateAsItIsNow) {
    const std::string file = path("game.state");
    write(file, duckstationState(demo, 2, 69, true));
    int exitCode = -2;
    ASSERT_TRUE(startInProcess(state, {file}, exitCode)) << state.failure;
    expectLoaded(state, demo);
    const std::vector<Uint8> next = makeNoiseVram(41);
    write(file, rzipBytes(rastateBytes(mednafenState(next, kBeetle))));
    EXPECT_EQ(reloadThenQuit(state), 0) << state.failure;
    expectLoaded(state, next);

    teardownViewer(state);
    state = ViewerState();
    write(file, pcsxRearmedState(demo));
    ASSERT_TRUE(startInProcess(state, {file}, exitCode)) << state.failure;
    write(file, cut(pcsxRearmedState(next), 2000000));
    EXPECT_EQ(reloadThenQuit(state), 1);
    EXPECT_EQ(state.failure, "cannot read '" + file + "': a PCSX-ReARMed save state, cut short before its VRAM");
}

// A dropped state is read as one given as the argument: damaged, it ends the run with its line.
TEST_F(BadInput, DroppedDamagedStateExitsWithOneLine) {
    const std::string file = path("dropped.sav");
    write(file, with32(duckstationState(demo, 2, 69, true), 200, 9));
    int code = -2;
    std::string err;
    ASSERT_NO_FATAL_FAILURE(runWithDroppedFile(dir, file, code, err));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(err, "vramview: cannot read '" + file +
                       "': a DuckStation save state, its data's compression is 9, none this viewer knows\n");
}

// A size field that lies is refused before anything is made for it, and a 16 MiB Beetle PSX
// state is read only as far as its image: neither costs more than the bytes a state may be read
// to beyond a raw load.
TEST_F(BadInput, StatesCostAtMostTheirReadInMemory) {
    write(path("raw.bin"), demo);
    const PeakMemory raw = peakMemoryOfViewerOn(path("raw.bin"), dir);
    ASSERT_TRUE(raw.taken) << raw.err;
    // Beetle's image lies near 3 MiB into its state; the read goes a quarter megabyte further.
    const long reachKiB = 4 * 1024;
    const long allowanceKiB = reachKiB + (kAddressSanitized ? reachKiB / 8 : 0) + kReservedShadowKiB + 1024;
    const struct {
        const char* name;
        std::vector<Uint8> file;
        bool taken;
    } cases[] = {
        {"beetle 16 MiB", mednafenState(demo, kBeetle), true},
        {"rzip of beetle 16 MiB", rzipBytes(rastateBytes(mednafenState(demo, kBeetle))), true},
        {"rzip lying 4 GiB", saying4GiB(rzipBytes(pcsxRearmedState(demo))), false},
        {"duckstation lying 4 GiB", with32(duckstationState(demo, 2, 58, false), 208, 0xFFFFFFFFu), false},
    };
    for (const auto& c : cases) {
        write(path("game.state"), c.file);
        const PeakMemory peak = peakMemoryOfViewerOn(path("game.state"), dir);
        EXPECT_EQ(peak.taken, c.taken) << c.name << ": " << peak.err;
        EXPECT_LE(peak.kib, raw.kib + allowanceKiB)
            << c.name << ": " << peak.kib << " KiB, raw load " << raw.kib << " KiB";
    }
}

}  // namespace
