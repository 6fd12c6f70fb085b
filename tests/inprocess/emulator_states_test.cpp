// Save states that real emulators wrote of the project's console program, which fills all of
// VRAM with the pattern of tools/psx/vram_pattern.h (tools/make_emulator_states.sh made them;
// tests/fixtures/states/README.md says which build wrote each). Each opens with nothing said,
// and every view shows exactly the pattern the program drew, again after a reload. A raw dump
// of the pattern runs through the same steps, so a wrong expectation shows there first.
#include "emulator_states.h"
#include "viewer_harness.h"

#include <string>
#include <vector>

namespace {

struct StateCase {
    const char* name;
    const char* fixture;  // in tests/fixtures/states; null for the raw dump of the pattern
};

void PrintTo(const StateCase& c, std::ostream* out) { *out << c.name; }

// One view after the other, each reached from the one before.
struct ViewStep {
    const char* what;
    KeyStep key;
    ViewMode view;
    bool useClut;
    int clutX, clutY;
};

const WordRect kInitial = {384, 192, 256, 128};

const ViewStep kViewSteps[] = {
    {"4 BPP, grayscale", Tap(SDLK_1), ViewMode::Bpp4, false, 384, 192},
    {"4 BPP, CLUT", Tap(SDLK_1, KMOD_LSHIFT), ViewMode::Bpp4, true, 384, 192},
    {"8 BPP, grayscale", Tap(SDLK_2), ViewMode::Bpp8, false, 256, 192},
    {"8 BPP, CLUT", Tap(SDLK_2, KMOD_LSHIFT), ViewMode::Bpp8, true, 256, 192},
    {"15 BPP", Tap(SDLK_9), ViewMode::Bpp15, false, 256, 192},
    {"24 BPP", Tap(SDLK_0), ViewMode::Bpp24, false, 256, 192},
};

class EmulatorStateTest : public ViewerTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(EmulatorStateTest, OpensSilentlyAndEveryViewShowsThePatternTheProgramDrew) {
    const StateCase& c = GetParam();
    const std::vector<Uint8> pattern = patternVram();
    const std::vector<Uint8> bytes = c.fixture ? emulatorStateBytes(c.fixture) : pattern;
    ASSERT_FALSE(bytes.empty()) << "cannot read " << c.fixture;
    // Under a name of its own, not the emulator's: the viewer goes by the bytes alone.
    ASSERT_TRUE(startOnDump(bytes, "state"));
    ViewerState& s = viewer;
    EXPECT_EQ(s.failure, "");
    EXPECT_EQ(s.loadNotice, "");
    expectWindowsShowReference(s, pattern, ViewMode::Bpp15, false, false, kInitial, 384, 192,
                               "at the start");
    // A state read wrongly shows so in every view; the first is enough to say it.
    if (HasFailure()) return;
    for (const ViewStep& step : kViewSteps) {
        runKeySteps(s, {step.key});
        expectWindowsShowReference(s, pattern, step.view, step.useClut, false, kInitial, step.clutX,
                                   step.clutY, step.what);
    }
    ASSERT_EQ(release(s, SDLK_RETURN), PassResult::Reload);
    ASSERT_TRUE(reloadDump(s)) << s.failure;
    EXPECT_EQ(s.loadNotice, "");
    expectWindowsShowReference(s, pattern, ViewMode::Bpp24, false, false, kInitial, 256, 192,
                               "after a reload");
    teardownViewer(s);
}

INSTANTIATE_TEST_SUITE_P(
    States, EmulatorStateTest,
    ::testing::Values(StateCase{"raw_dump_of_the_pattern", nullptr},
                      StateCase{"mednafen_slot_save", "mednafen-slot.mc0"},
                      StateCase{"mednafen_autosave", "mednafen-autosave.mca"},
                      StateCase{"retroarch_beetle_rzip", "retroarch-beetle-rzip.state"},
                      StateCase{"retroarch_beetle_bare", "retroarch-beetle.state.gz"},
                      StateCase{"web_retroarch_pcsx_rearmed", "web-pcsx-rearmed.state.gz"},
                      StateCase{"web_retroarch_beetle", "web-beetle.state.gz"}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return info.param.name; });

}  // namespace
