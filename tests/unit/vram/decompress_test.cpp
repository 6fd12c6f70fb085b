// zlib, zstd and xz over buffers: each codec's whole stream, joined frames and streams, a cut
// and a corrupt stream told apart, and the stop once the caller has what it wants.
#include "vram/decompress.h"

#include "state_fixtures.h"
#include "synthetic_vram.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A count no output can reach, so with this answer a decompression stops only at the stream's end,
// at a failure or at a full output.
size_t wantsAll(const std::uint8_t*, size_t) { return SIZE_MAX; }

// Xz leaves the switch by break and is packed after it, so the function returns on every path
// without a default. A compiler that warns about unhandled enumerators can then point here when a
// codec is added.
std::vector<Uint8> packed(Codec codec, const std::vector<Uint8>& bytes) {
    switch (codec) {
        case Codec::Zlib: return zlibBytes(bytes);
        case Codec::Zstd: return zstdBytes(bytes);
        case Codec::Xz: break;
    }
    return xzBytes(bytes);
}

const Codec kCodecs[] = {Codec::Zlib, Codec::Zstd, Codec::Xz};

TEST(Decompress, EachCodecGivesItsDataWholeAndTellsCutFromCorrupt) {
    const std::vector<Uint8> data = makeNoiseVram(201);
    for (Codec codec : kCodecs) {
        SCOPED_TRACE(codecName(codec));
        const std::vector<Uint8> stream = packed(codec, data);
        // The spare 100 bytes keep a full output from being the reason to stop, so ended has to
        // come from the stream itself.
        std::vector<Uint8> out(data.size() + 100);
        const Decompression whole = decompress(codec, stream.data(), stream.size(), out.data(), out.size(), wantsAll);
        EXPECT_TRUE(whole.ended);
        EXPECT_FALSE(whole.cutShort);
        EXPECT_EQ(whole.failure, "");
        ASSERT_EQ(whole.produced, data.size());
        EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));

        // out still holds the whole data from the call before, so only the count can show how far
        // the cut stream got.
        const Decompression cut = decompress(codec, stream.data(), stream.size() / 2, out.data(), out.size(), wantsAll);
        EXPECT_TRUE(cut.cutShort);
        EXPECT_FALSE(cut.ended);
        EXPECT_LT(cut.produced, data.size());

        // The first bytes of each stream are its header, which each library checks.
        std::vector<Uint8> corrupt = stream;
        // The low half of a zlib stream's first byte is 8, for deflate; the XOR turns it into 13,
        // which is no method. In zstd and xz the same four bytes belong to the magic.
        for (size_t i = 0; i < 4; ++i) corrupt[i] ^= 0xA5;
        const Decompression bad = decompress(codec, corrupt.data(), corrupt.size(), out.data(), out.size(), wantsAll);
        EXPECT_NE(bad.failure, "");
        EXPECT_FALSE(bad.ended);
    }
}

TEST(Decompress, ZstdFramesAndXzStreamsWrittenOneAfterAnotherAreJoined) {
    const std::vector<Uint8> first = makeNoiseVram(202);
    const std::vector<Uint8> second = makeNoiseVram(203);
    // zlib is not in this list: unlike these two, its format has no rule for streams written one
    // after another.
    for (Codec codec : {Codec::Zstd, Codec::Xz}) {
        SCOPED_TRACE(codecName(codec));
        std::vector<Uint8> stream = packed(codec, first);
        const std::vector<Uint8> more = packed(codec, second);
        stream.insert(stream.end(), more.begin(), more.end());
        std::vector<Uint8> out(first.size() + second.size());
        const Decompression d = decompress(codec, stream.data(), stream.size(), out.data(), out.size(), wantsAll);
        EXPECT_EQ(d.failure, "");
        ASSERT_EQ(d.produced, out.size());
        EXPECT_TRUE(std::equal(first.begin(), first.end(), out.begin()));
        EXPECT_TRUE(std::equal(second.begin(), second.end(), out.begin() + first.size()));
    }
}

// Asked for 100,000 bytes of a megabyte, each codec stops within a slice of input of it, and
// the output past that is never written.
TEST(Decompress, StopsSoonAfterTheCallerHasEnough) {
    const std::vector<Uint8> data = makeNoiseVram(204);
    for (Codec codec : kCodecs) {
        SCOPED_TRACE(codecName(codec));
        const std::vector<Uint8> stream = packed(codec, data);
        // No byte is cleared beforehand; the 0xEE at the very end must survive, which shows that
        // the codec did not run on to the end.
        std::vector<Uint8> out(data.size(), 0xEE);
        int asked = 0;
        const Decompression d = decompress(codec, stream.data(), stream.size(), out.data(), out.size(),
                                           [&asked](const std::uint8_t*, size_t) -> size_t {
                                               ++asked;
                                               // The answer is a total, not an increment: the same
                                               // 100,000 given a second time, once that much is
                                               // out, means stop.
                                               return 100000;
                                           });
        EXPECT_EQ(d.failure, "");
        EXPECT_GE(d.produced, 100000u);
        EXPECT_LT(d.produced, 300000u);
        EXPECT_FALSE(d.ended);
        EXPECT_LE(asked, 2) << "asked again before the output reached what it wanted";
        EXPECT_EQ(out[out.size() - 1], 0xEE);
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + 100000, out.begin()));
    }
}

// An output full before the stream's end stops there, neither ended nor cut.
TEST(Decompress, StopsAtAFullOutput) {
    const std::vector<Uint8> data = makeNoiseVram(205);
    for (Codec codec : kCodecs) {
        SCOPED_TRACE(codecName(codec));
        const std::vector<Uint8> stream = packed(codec, data);
        std::vector<Uint8> out(4096 + 16, 0xEE);
        // The capacity passed is 4,096 although the vector has 16 bytes more, so out[4096] is the
        // first byte that may not be written.
        const Decompression d = decompress(codec, stream.data(), stream.size(), out.data(), 4096, wantsAll);
        EXPECT_EQ(d.produced, 4096u);
        EXPECT_FALSE(d.ended);
        EXPECT_FALSE(d.cutShort);
        EXPECT_EQ(out[4096], 0xEE);
    }
}

}  // namespace
