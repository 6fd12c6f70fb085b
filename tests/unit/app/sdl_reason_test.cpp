// The failure line of a step SDL failed, with or without a word of its own.
#include "app/viewer_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SdlReason, CarriesSdlsWordsAndNeverEndsInAColonWithoutThem) {
    SDL_SetError("Couldn't create window");
    EXPECT_EQ(sdlReason("cannot create the overview window"),
              "cannot create the overview window: Couldn't create window");
    // Without SDL_Init there is no driver to name.
    SDL_ClearError();
    const std::string silent = sdlReason("cannot get the overview's surface");
    EXPECT_EQ(silent, "cannot get the overview's surface (SDL gave no reason)");
    EXPECT_NE(silent.substr(silent.size() - 2), ": ");
}

}  // namespace
