// A surface that cannot be made while the viewer runs (an indexed view's, or the Mode viewer's
// window surface after a resize): the key or the drag that needed it ends the run, with exit
// code 1 and one reason that names the surface and gives SDL's words.
#include "viewer_harness.h"

namespace {

// SDL's own allocator, wrapped so that a test can make it refuse. SDL keeps no pointer for its
// memory functions' user, so the switch has to live outside any object.
struct Allocator {
    SDL_malloc_func malloc;
    SDL_calloc_func calloc;
    SDL_realloc_func realloc;
    SDL_free_func free;
};
Allocator sdlOwn;
bool refusing = false;

void* refusingMalloc(size_t size) { return refusing ? nullptr : sdlOwn.malloc(size); }
void* refusingCalloc(size_t count, size_t size) {
    return refusing ? nullptr : sdlOwn.calloc(count, size);
}
void* refusingRealloc(void* memory, size_t size) {
    return refusing ? nullptr : sdlOwn.realloc(memory, size);
}
void refusingFree(void* memory) { sdlOwn.free(memory); }

enum class Trigger { ShiftPress, SwitchTo8Bpp, SwitchTo24Bpp, CornerDrag };

struct FailureCase {
    const char* name;
    std::vector<KeyStep> before;  // into the view the trigger needs
    Trigger trigger;
    const char* failure;  // the run's failure it must end with
};

const char kNoIndexSurface[] = "cannot create the indexed surface: Out of memory";
const char kNoWindowSurface[] = "cannot get the window surface: Out of memory";

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

SDL_Event leftPressOverOverview(int x, int y) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = 1;  // the overview
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    return event;
}

class SurfaceFailureTest : public ViewerTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        SDL_GetMemoryFunctions(&sdlOwn.malloc, &sdlOwn.calloc, &sdlOwn.realloc, &sdlOwn.free);
        ASSERT_EQ(
            SDL_SetMemoryFunctions(refusingMalloc, refusingCalloc, refusingRealloc, refusingFree),
            0);
    }
    void TearDown() override {
        refusing = false;
        SDL_SetModState(KMOD_NONE);
        ViewerTest::TearDown();
        SDL_SetMemoryFunctions(sdlOwn.malloc, sdlOwn.calloc, sdlOwn.realloc, sdlOwn.free);
    }
};

TEST_P(SurfaceFailureTest, EndsTheRunWithTheSurfaceNamed) {
    const FailureCase& c = GetParam();
    ASSERT_TRUE(startOnDump(makeNoiseVram(91)));
    ViewerState& s = viewer;
    runKeySteps(s, c.before);
    ASSERT_TRUE(s.running && s.failure.empty()) << s.failure;

    refusing = true;
    switch (c.trigger) {
        case Trigger::ShiftPress: passWith(s, keyEvent(SDL_KEYDOWN, SDLK_d, KMOD_LSHIFT)); break;
        case Trigger::SwitchTo8Bpp: passWith(s, keyEvent(SDL_KEYUP, SDLK_2, KMOD_NONE)); break;
        // The Mode viewer narrows to 682 columns, so its surface has to be made anew.
        case Trigger::SwitchTo24Bpp: passWith(s, keyEvent(SDL_KEYUP, SDLK_0, KMOD_NONE)); break;
        case Trigger::CornerDrag:
            // A corner placed 64 words right of the selection's: a wider selection.
            SDL_SetModState(KMOD_LSHIFT);
            passWith(s, leftPressOverOverview(384 + 256 + 63, 192 + 127));
            break;
    }
    refusing = false;

    EXPECT_EQ(s.failure, c.failure);
    // A run still going would wait for events no one sends.
    ASSERT_FALSE(s.running);
    EXPECT_EQ(runUntilExit(s), 1);
}

INSTANTIATE_TEST_SUITE_P(
    WhileRunning, SurfaceFailureTest,
    ::testing::Values(
        FailureCase{"ShiftPressIn4Bpp", {Tap(SDLK_1)}, Trigger::ShiftPress, kNoIndexSurface},
        FailureCase{"SwitchFrom15To8Bpp", {}, Trigger::SwitchTo8Bpp, kNoIndexSurface},
        FailureCase{"SwitchFrom15To24Bpp", {}, Trigger::SwitchTo24Bpp, kNoWindowSurface},
        FailureCase{"CornerDragIn8Bpp", {Tap(SDLK_2)}, Trigger::CornerDrag, kNoIndexSurface}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
