// copySurface against SDL_BlitSurface itself: on random images, for the sources and window
// formats the viewer meets and a table of rectangles that SDL clips, both must leave every
// target pixel, the written-back rectangle and the result the same, at every kernel level.
#include "pixels/pixel_loops.h"

#include "colour_model.h"
#include "kernel_levels.h"
#include "surface_fixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

void fillRandom(SDL_Surface* surface, std::mt19937& random) {
    for (int y = 0; y < surface->h; ++y) {
        Uint8* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int i = 0; i < surface->w * surface->format->BytesPerPixel; ++i) {
            row[i] = static_cast<Uint8>(random());
        }
    }
}

SurfacePtr makeIndexSurface(int w, int h, std::mt19937& random) {
    SurfacePtr surface = ownSurface(SDL_CreateRGBSurface(0, w, h, 8, 0, 0, 0, 0));
    SDL_Color colors[256];
    for (SDL_Color& c : colors) {
        c = {static_cast<Uint8>(random()), static_cast<Uint8>(random()),
             static_cast<Uint8>(random()), 255};
    }
    SDL_SetPaletteColors(surface->format->palette, colors, 0, 256);
    fillRandom(surface.get(), random);
    return surface;
}

// The whole target, row by row, with every byte of each pixel (the unused one included).
std::vector<Uint8> bytesOf(const SDL_Surface* surface) {
    std::vector<Uint8> bytes;
    const int rowBytes = surface->w * surface->format->BytesPerPixel;
    for (int y = 0; y < surface->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        bytes.insert(bytes.end(), row, row + rowBytes);
    }
    return bytes;
}

std::string rectText(const SDL_Rect& r) {
    return "{" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) +
           ", " + std::to_string(r.h) + "}";
}

struct RectCase {
    const char* name;
    bool withSource;
    SDL_Rect source;
    bool withTarget;
    SDL_Rect target;
    bool withClip;
    SDL_Rect clip;
};

// Whole copies, margins that reach past each edge (as the overlay's repaints do), a source
// larger than the target, rectangles wholly outside, and a clip rectangle on the target.
const RectCase kRectCases[] = {
    {"whole source, no rectangles", false, {}, false, {}, false, {}},
    {"margin inside", true, {376, 184, 400, 144}, true, {376, 184, 400, 144}, false, {}},
    {"margin past the top-left corner", true, {-8, -8, 272, 144}, true, {-8, -8, 0, 0}, false, {}},
    {"margin past the bottom-right corner", true, {760, 440, 289, 17 * 8}, true,
     {760, 440, 1, 1}, false, {}},
    {"step-1 margin one pixel past the bottom-right corner", true, {767, 383, 258, 130}, true,
     {767, 383, 258, 130}, false, {}},
    {"target one pixel past the right and bottom edges", false, {}, true, {1, 1, 0, 0}, false, {}},
    {"source rectangle one pixel past a small source's edges", true, {0, 0, 513, 129}, true,
     {0, 0, 0, 0}, false, {}},
    {"source rectangle into another place", true, {10, 20, 100, 50}, true, {300, 7, 0, 0}, false,
     {}},
    {"target position off the left and top", false, {}, true, {-37, -5, 0, 0}, false, {}},
    {"target position near the right edge", false, {}, true, {1000, 500, 0, 0}, false, {}},
    {"source rectangle wholly outside", true, {2000, 0, 100, 100}, true, {0, 0, 0, 0}, false, {}},
    {"target position wholly outside", false, {}, true, {1024, 0, 0, 0}, false, {}},
    {"empty source rectangle", true, {5, 5, 0, 10}, true, {5, 5, 0, 10}, false, {}},
    {"clip rectangle on the target", true, {-3, 2, 900, 400}, true, {40, -9, 0, 0}, true,
     {33, 17, 500, 300}},
};

struct SourceCase {
    const char* name;
    int w, h;
    int kind;  // 0: the 15-bit VRAM image, 1: an indexed view, 2: the packed 24-bit view
};

const SourceCase kSources[] = {
    {"15-bit VRAM image", 1024, 512, 0},
    {"8-bit indexed view 1536 x 504", 1536, 504, 1},
    {"8-bit indexed view 512 x 128", 512, 128, 1},
    {"packed 24-bit view", 682, 512, 2},
};

SurfacePtr makeSource(const SourceCase& s, std::mt19937& random) {
    if (s.kind == 1) return makeIndexSurface(s.w, s.h, random);
    SurfacePtr surface = s.kind == 0
                             ? ownSurface(SDL_CreateRGBSurface(0, s.w, s.h, 16, 0x001F, 0x03E0,
                                                               0x7C00, 0))
                             : ownSurface(SDL_CreateRGBSurface(0, s.w, s.h, 32, 0x000000FF,
                                                               0x0000FF00, 0x00FF0000, 0));
    fillRandom(surface.get(), random);
    return surface;
}

// Window surfaces: 32-bit XRGB (X11 at depth 24, the offscreen driver) and RGB565 (X11 at
// depth 16), which take the direct path; and formats that go to SDL (a mirror image, alpha, a
// 16-bit mirror image).
const Uint32 kTargetFormats[] = {SDL_PIXELFORMAT_RGB888,   SDL_PIXELFORMAT_BGR888,
                                 SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB565,
                                 SDL_PIXELFORMAT_BGR565};

// Every kernel level this CPU runs, the portable loops included.
class CopySurfaceAtLevel : public ::testing::TestWithParam<KernelLevel> {};

TEST_P(CopySurfaceAtLevel, SamePixelsAndRectanglesAsSdlBlit) {
    std::mt19937 random(20240611);
    const PixelLoops loops = choosePixelLoops(GetParam());
    for (const SourceCase& s : kSources) {
        SurfacePtr source = makeSource(s, random);
        for (Uint32 format : kTargetFormats) {
            // What the target held before: random, so that untouched and unused bytes count too.
            SurfacePtr garbage = ownSurface(SDL_CreateRGBSurfaceWithFormat(0, 1024, 512, 32, format));
            ASSERT_TRUE(garbage);
            fillRandom(garbage.get(), random);
            const std::vector<Uint8> before = bytesOf(garbage.get());
            const size_t surfaceBytes = static_cast<size_t>(garbage->pitch) * garbage->h;
            for (const RectCase& c : kRectCases) {
                SurfacePtr bySdl = ownSurface(SDL_CreateRGBSurfaceWithFormat(0, 1024, 512, 32, format));
                SurfacePtr byCopy =
                    ownSurface(SDL_CreateRGBSurfaceWithFormat(0, 1024, 512, 32, format));
                ASSERT_TRUE(bySdl && byCopy);
                SDL_memcpy(bySdl->pixels, garbage->pixels, surfaceBytes);
                if (c.withClip) {
                    SDL_SetClipRect(bySdl.get(), &c.clip);
                    SDL_SetClipRect(byCopy.get(), &c.clip);
                }
                SDL_Rect sdlTarget = c.target;
                const int sdlResult = SDL_BlitSurface(source.get(), c.withSource ? &c.source : nullptr,
                                                      bySdl.get(), c.withTarget ? &sdlTarget : nullptr);
                const std::vector<Uint8> expected = bytesOf(bySdl.get());
                // Guards the comparison itself: a case that copies must change the target.
                const bool copies = !c.withTarget || (sdlTarget.w > 0 && sdlTarget.h > 0);
                const std::string where = std::string(s.name) + " into " +
                                          SDL_GetPixelFormatName(format) + ", " + c.name;
                if (copies) {
                    EXPECT_NE(expected, before) << where << ": SDL copied nothing";
                }
                SDL_memcpy(byCopy->pixels, garbage->pixels, surfaceBytes);
                SDL_Rect copyTarget = c.target;
                const int copyResult =
                    copySurface(planSurfaceCopies(loops, byCopy.get()), source.get(),
                                c.withSource ? &c.source : nullptr, byCopy.get(),
                                c.withTarget ? &copyTarget : nullptr);
                EXPECT_EQ(copyResult, sdlResult) << where;
                if (c.withTarget) {
                    EXPECT_TRUE(SDL_RectEquals(&copyTarget, &sdlTarget))
                        << where << ": rectangle " << rectText(copyTarget) << ", SDL wrote "
                        << rectText(sdlTarget);
                }
                const std::vector<Uint8> actual = bytesOf(byCopy.get());
                ASSERT_EQ(actual.size(), expected.size());
                const size_t firstDiff = firstDifferentByte(actual, expected);
                EXPECT_EQ(firstDiff, actual.size())
                    << where << ": "
                    << differentByteReport(firstDiff, garbage->format->BytesPerPixel, 1024);
            }
        }
    }
}

// A plan is chosen once for a window surface's format. The formats the loops write must get
// their loops (or every copy would quietly go the slow way), the others none; and a plan
// used on a surface of another format (the window's surface fetched again at another depth)
// must leave the copy to SDL, not write the planned format's pixels, and the one-pass unpack
// must decline it.
TEST(SurfaceCopyPlan, ServesOnlyTheFormatItWasChosenFor) {
    const PixelLoops loops = choosePixelLoops(availableKernelLevel());
    std::mt19937 random(11);
    struct PlanCase {
        Uint32 plannedFor;
        bool direct;
        Uint32 usedOn;
    };
    const PlanCase cases[] = {
        {SDL_PIXELFORMAT_RGB888, true, SDL_PIXELFORMAT_RGB565},
        {SDL_PIXELFORMAT_RGB565, true, SDL_PIXELFORMAT_RGB888},
        {SDL_PIXELFORMAT_RGB888, true, SDL_PIXELFORMAT_BGR888},
        {SDL_PIXELFORMAT_ARGB8888, false, SDL_PIXELFORMAT_RGB888},
    };
    for (const PlanCase& c : cases) {
        SurfacePtr planned = ownSurface(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, c.plannedFor));
        ASSERT_TRUE(planned);
        const SurfaceCopyPlan plan = planSurfaceCopies(loops, planned.get());
        const std::string where = std::string("planned for ") +
                                  SDL_GetPixelFormatName(c.plannedFor) + ", used on " +
                                  SDL_GetPixelFormatName(c.usedOn);
        EXPECT_EQ(plan.direct, c.direct) << where;
        for (const SourceCase& sourceCase : kSources) {
            SurfacePtr source = makeSource(sourceCase, random);
            const std::string copied = where + ", " + sourceCase.name;
            SurfacePtr bySdl =
                ownSurface(SDL_CreateRGBSurfaceWithFormat(0, 1024, 512, 32, c.usedOn));
            SurfacePtr byCopy =
                ownSurface(SDL_CreateRGBSurfaceWithFormat(0, 1024, 512, 32, c.usedOn));
            ASSERT_TRUE(bySdl && byCopy);
            fillRandom(bySdl.get(), random);
            SDL_memcpy(byCopy->pixels, bySdl->pixels,
                       static_cast<size_t>(bySdl->pitch) * bySdl->h);
            EXPECT_EQ(copySurface(plan, source.get(), nullptr, byCopy.get(), nullptr),
                      SDL_BlitSurface(source.get(), nullptr, bySdl.get(), nullptr))
                << copied;
            EXPECT_EQ(bytesOf(byCopy.get()), bytesOf(bySdl.get())) << copied;
        }
        // 4 BPP rows that would fill a 512 x 128 indexed surface.
        std::vector<Uint8> vram(kVramBytes);
        for (Uint8& b : vram) b = static_cast<Uint8>(random());
        SurfacePtr indexed = makeIndexSurface(512, 128, random);
        SurfacePtr target = ownSurface(SDL_CreateRGBSurfaceWithFormat(0, 512, 128, 32, c.usedOn));
        ASSERT_TRUE(indexed && target);
        const std::vector<Uint8> indicesBefore = bytesOf(indexed.get());
        const std::vector<Uint8> targetBefore = bytesOf(target.get());
        EXPECT_FALSE(unpackIndexedAndCopy(plan, IndexPacking::Nibbles, vram.data(), kVramRowBytes,
                                          256, 128, indexed.get(), target.get()))
            << where;
        EXPECT_EQ(bytesOf(indexed.get()), indicesBefore) << where << ": indices written";
        EXPECT_EQ(bytesOf(target.get()), targetBefore) << where << ": pixels written";
    }
}

// The widening behind the 15-bit path, over all 32 values: SDL's v * 255 / 31 rounded down.
TEST(CopySurface, WidensFiveBitComponentsAsSdl) {
    for (Uint16 v = 0; v < 32; ++v) EXPECT_EQ(widenComponent5(v), widen5(v)) << "v = " << v;
}

// Copies that SDL refuses or treats otherwise must come out as SDL's: an indexed source with a
// colour key, and a locked target or source.
TEST(CopySurface, LeavesSpecialCasesToSdl) {
    const PixelLoops loops = choosePixelLoops(availableKernelLevel());
    std::mt19937 random(7);
    SurfacePtr keyed = makeIndexSurface(64, 64, random);
    SDL_SetColorKey(keyed.get(), SDL_TRUE, 3);
    SurfacePtr bySdl = ownSurface(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGB888));
    SurfacePtr byCopy = ownSurface(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGB888));
    fillRandom(bySdl.get(), random);
    SDL_memcpy(byCopy->pixels, bySdl->pixels, static_cast<size_t>(bySdl->pitch) * bySdl->h);
    EXPECT_EQ(copySurface(planSurfaceCopies(loops, byCopy.get()), keyed.get(), nullptr, byCopy.get(), nullptr),
              SDL_BlitSurface(keyed.get(), nullptr, bySdl.get(), nullptr));
    EXPECT_EQ(bytesOf(byCopy.get()), bytesOf(bySdl.get())) << "colour-keyed source";

    SurfacePtr vram = ownSurface(SDL_CreateRGBSurface(0, 64, 64, 16, 0x001F, 0x03E0, 0x7C00, 0));
    fillRandom(vram.get(), random);
    ASSERT_EQ(SDL_LockSurface(byCopy.get()), 0);
    std::vector<Uint8> lockedBefore = bytesOf(byCopy.get());
    EXPECT_NE(copySurface(planSurfaceCopies(loops, byCopy.get()), vram.get(), nullptr, byCopy.get(), nullptr), 0) << "locked target";
    EXPECT_EQ(bytesOf(byCopy.get()), lockedBefore) << "a locked target must stay untouched";
    SDL_UnlockSurface(byCopy.get());
    ASSERT_EQ(SDL_LockSurface(vram.get()), 0);
    EXPECT_NE(copySurface(planSurfaceCopies(loops, byCopy.get()), vram.get(), nullptr, byCopy.get(), nullptr), 0) << "locked source";
    EXPECT_EQ(bytesOf(byCopy.get()), lockedBefore) << "a locked source must not be copied";
    SDL_UnlockSurface(vram.get());
}

// The indexed views' one-pass unpack and copy against the two steps it replaces: the test's
// own decoding into an indexed surface, then SDL_BlitSurface of that surface. Selections of
// whole vector blocks (16 bytes for the nibbles, 64 for the bytes), of a remainder after them
// and of less than one block, one ending at the image's last byte (an overread leaves the
// buffer); targets of the indexed surface's size and larger, in both direct formats.
struct UnpackCase {
    const char* name;
    IndexPacking packing;
    int x, y, w, h;  // the selection, in words
    int targetW, targetH;
};

const UnpackCase kUnpackCases[] = {
    {"4 BPP, largest selection", IndexPacking::Nibbles, 376, 8, 384, 504, 1536, 504},
    {"4 BPP, into a larger target", IndexPacking::Nibbles, 0, 0, 256, 128, 1100, 200},
    {"4 BPP, a remainder after whole blocks, at the bottom-right corner", IndexPacking::Nibbles,
     1024 - 13, 512 - 70, 13, 70, 52, 70},
    {"4 BPP, one word", IndexPacking::Nibbles, 1023, 511, 1, 1, 4, 1},
    {"4 BPP, less than a block in a row", IndexPacking::Nibbles, 5, 300, 7, 9, 28, 9},
    {"8 BPP, largest selection", IndexPacking::Bytes, 640, 0, 384, 504, 768, 504},
    {"8 BPP, into a larger target", IndexPacking::Bytes, 8, 100, 64, 64, 300, 65},
    {"8 BPP, a remainder after whole blocks, at the bottom-right corner", IndexPacking::Bytes,
     1024 - 45, 512 - 33, 45, 33, 90, 33},
    {"8 BPP, one word", IndexPacking::Bytes, 1023, 511, 1, 1, 2, 1},
    {"8 BPP, less than a block in a row", IndexPacking::Bytes, 1, 2, 31, 3, 62, 3},
};

int indicesPerWord(IndexPacking packing) { return packing == IndexPacking::Nibbles ? 4 : 2; }

// The pixels SDL writes: the test decodes the selection itself, into a surface with the same
// palette, and blits it into a copy of the target.
std::vector<Uint8> sdlUnpackAndCopy(const std::vector<Uint8>& vram, const UnpackCase& c,
                                    const SDL_Palette* palette, const SDL_Surface* garbage,
                                    std::vector<Uint8>& indices) {
    const int width = indicesPerWord(c.packing) * c.w;
    SurfacePtr indexed = ownSurface(SDL_CreateRGBSurface(0, width, c.h, 8, 0, 0, 0, 0));
    SDL_SetPaletteColors(indexed->format->palette, palette->colors, 0, palette->ncolors);
    indices.clear();
    for (int row = 0; row < c.h; ++row) {
        Uint8* out = static_cast<Uint8*>(indexed->pixels) + row * indexed->pitch;
        for (int i = 0; i < 2 * c.w; ++i) {
            const Uint8 byte = vram[static_cast<size_t>(c.y + row) * 2048 + 2 * c.x + i];
            if (c.packing == IndexPacking::Nibbles) {
                out[2 * i] = byte & 0x0F;
                out[2 * i + 1] = byte >> 4;
            } else {
                out[i] = byte;
            }
        }
        indices.insert(indices.end(), out, out + width);
    }
    SurfacePtr target = ownSurface(
        SDL_CreateRGBSurfaceWithFormat(0, garbage->w, garbage->h, 32, garbage->format->format));
    SDL_memcpy(target->pixels, garbage->pixels, static_cast<size_t>(garbage->pitch) * garbage->h);
    SDL_BlitSurface(indexed.get(), nullptr, target.get(), nullptr);
    return bytesOf(target.get());
}

// Every kernel level this CPU runs, the portable loops included.
class UnpackIndexedAndCopyAtLevel : public ::testing::TestWithParam<KernelLevel> {};

TEST_P(UnpackIndexedAndCopyAtLevel, SameIndicesAndPixelsAsDecodingThenSdlBlit) {
    std::mt19937 random(4);
    std::vector<Uint8> vram(1024 * 512 * 2);
    for (Uint8& b : vram) b = static_cast<Uint8>(random());
    const PixelLoops loops = choosePixelLoops(GetParam());
    for (const UnpackCase& c : kUnpackCases) {
      for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB565}) {
        SurfacePtr indexed = makeIndexSurface(indicesPerWord(c.packing) * c.w, c.h, random);
        SurfacePtr garbage =
            ownSurface(SDL_CreateRGBSurfaceWithFormat(0, c.targetW, c.targetH, 32, format));
        fillRandom(garbage.get(), random);
        std::vector<Uint8> expectedIndices;
        const std::vector<Uint8> expected = sdlUnpackAndCopy(
            vram, c, indexed->format->palette, garbage.get(), expectedIndices);
        EXPECT_NE(expected, bytesOf(garbage.get()))
            << c.name << " into " << SDL_GetPixelFormatName(format) << ": SDL copied nothing";
        const std::string where = std::string(c.name) + " into " + SDL_GetPixelFormatName(format);
        fillRandom(indexed.get(), random);
        SurfacePtr target =
            ownSurface(SDL_CreateRGBSurfaceWithFormat(0, c.targetW, c.targetH, 32, format));
        SDL_memcpy(target->pixels, garbage->pixels,
                   static_cast<size_t>(garbage->pitch) * garbage->h);
        ASSERT_TRUE(unpackIndexedAndCopy(planSurfaceCopies(loops, target.get()), c.packing, vram.data() + c.y * 2048 + c.x * 2,
                                         2048, 2 * c.w, c.h, indexed.get(), target.get()))
            << where;
        EXPECT_EQ(bytesOf(indexed.get()), expectedIndices) << where << ": indices";
        const std::vector<Uint8> actual = bytesOf(target.get());
        const size_t firstDiff = firstDifferentByte(actual, expected);
        EXPECT_EQ(firstDiff, expected.size())
            << where << ": "
            << differentByteReport(firstDiff, target->format->BytesPerPixel, c.targetW);
      }
    }
}

// Where the blit would not be a plain whole copy to the origin, the one-pass path declines and
// touches neither surface: the caller then decodes and copies apart.
TEST_P(UnpackIndexedAndCopyAtLevel, DeclinesAndWritesNothingWhereTheCopyIsNotPlainAndWhole) {
    std::mt19937 random(5);
    const PixelLoops loops = choosePixelLoops(GetParam());
    std::vector<Uint8> vram(1024 * 512 * 2);
    for (Uint8& b : vram) b = static_cast<Uint8>(random());
    struct Case {
        const char* name;
        int indexW, indexH;  // the indexed surface; the rows unpacked are 64 x 32 indices
        Uint32 format;
        int targetW, targetH;
        SDL_Rect clip;  // w 0: none
        bool colorKey;
    };
    const Case cases[] = {
        {"target smaller than the indexed surface", 64, 32, SDL_PIXELFORMAT_RGB888, 63, 32, {}, false},
        {"a clip rectangle off the origin", 64, 32, SDL_PIXELFORMAT_RGB888, 64, 32, {1, 0, 63, 32}, false},
        {"a target with alpha", 64, 32, SDL_PIXELFORMAT_ARGB8888, 64, 32, {}, false},
        {"a target in another byte order", 64, 32, SDL_PIXELFORMAT_BGR888, 64, 32, {}, false},
        {"a 16-bit target in another order", 64, 32, SDL_PIXELFORMAT_BGR565, 64, 32, {}, false},
        {"a 16-bit target with alpha", 64, 32, SDL_PIXELFORMAT_ARGB1555, 64, 32, {}, false},
        {"a 16-bit target smaller than the indexed surface", 64, 32, SDL_PIXELFORMAT_RGB565, 64,
         31, {}, false},
        {"a colour-keyed indexed surface", 64, 32, SDL_PIXELFORMAT_RGB888, 64, 32, {}, true},
        {"an indexed surface wider than the rows", 72, 32, SDL_PIXELFORMAT_RGB888, 80, 40, {}, false},
        {"an indexed surface taller than the rows", 64, 33, SDL_PIXELFORMAT_RGB888, 80, 40, {}, false},
    };
    for (const Case& c : cases) {
        SurfacePtr indexed = makeIndexSurface(c.indexW, c.indexH, random);
        if (c.colorKey) SDL_SetColorKey(indexed.get(), SDL_TRUE, 1);
        SurfacePtr target =
            ownSurface(SDL_CreateRGBSurfaceWithFormat(0, c.targetW, c.targetH, 32, c.format));
        fillRandom(target.get(), random);
        if (c.clip.w > 0) SDL_SetClipRect(target.get(), &c.clip);
        const std::vector<Uint8> indicesBefore = bytesOf(indexed.get());
        const std::vector<Uint8> targetBefore = bytesOf(target.get());
        for (IndexPacking packing : {IndexPacking::Nibbles, IndexPacking::Bytes}) {
            // 64 indices a row: 32 bytes of nibbles or 64 bytes of byte indices.
            const int sourceBytes = packing == IndexPacking::Nibbles ? 32 : 64;
            const std::string where = std::string(c.name) + ", " +
                                      (packing == IndexPacking::Nibbles ? "4" : "8") + " BPP";
            EXPECT_FALSE(unpackIndexedAndCopy(planSurfaceCopies(loops, target.get()), packing, vram.data(), 2048, sourceBytes, 32,
                                              indexed.get(), target.get()))
                << where;
            EXPECT_EQ(bytesOf(indexed.get()), indicesBefore) << where;
            EXPECT_EQ(bytesOf(target.get()), targetBefore) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LevelsThisCpuRuns, CopySurfaceAtLevel,
                         ::testing::ValuesIn(levelsThisCpuRuns()), levelTestName);
INSTANTIATE_TEST_SUITE_P(LevelsThisCpuRuns, UnpackIndexedAndCopyAtLevel,
                         ::testing::ValuesIn(levelsThisCpuRuns()), levelTestName);

}  // namespace
