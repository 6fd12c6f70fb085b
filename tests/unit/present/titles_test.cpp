// Window titles, character for character, and numbers of any size printed whole.
#include "present/titles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Pins the exact text that formatTitles, formatPointerReadout and joinTitles produce. Ordinary
// values are compared with strings written by hand. Extreme ones are compared with strings
// assembled from decimalField, hexField and wrappedOffset, which share no code with the functions
// under test and are themselves checked against handwritten texts. In these texts an offset is the
// byte position of a word in rows of 1024 words: (192 * 1024 + 384) * 2 = 393984, or 0x60300.
const char* const kClut384 = "CLUT(X:384, Y:192, Offset:0x60300)";
// The space at the end is part of the title. It stays when no CLUT text follows and separates the
// two when one does.
const char* const kInitialOverview = "(X:384, Y:192, Offset:0x60300) [W:256, H:128] ";

TEST(FormatTitles, EveryTitleOfTheTable) {
    const WordRect initial = {384, 192, 256, 128};
    // The marker shares the selection's corner, so both offsets read 0x60300. Its count of 16
    // stays the same in the 8 BPP rows too, since the count is not part of any title.
    const ClutMarker marker = {384, 192, 16};
    struct Case {
        ViewMode mode;
        bool useClut, grayReversed;
        std::string overview;
        const char* mode_title;
    };
    const std::string clutTitle = std::string(kInitialOverview) + kClut384;
    // The CLUT text appears only in the 4 and 8 BPP views with useClut set, and there grayReversed
    // changes nothing. The 15 and 24 BPP views ignore both flags.
    const Case cases[] = {
        {ViewMode::Bpp4, true, false, clutTitle, "4 BPP mode CLUT "},
        {ViewMode::Bpp4, false, false, kInitialOverview, "4 BPP mode grayscale "},
        {ViewMode::Bpp4, false, true, kInitialOverview, "4 BPP mode grayscale reversed "},
        {ViewMode::Bpp4, true, true, clutTitle, "4 BPP mode CLUT "},
        {ViewMode::Bpp8, true, false, clutTitle, "8 BPP mode CLUT "},
        {ViewMode::Bpp8, false, false, kInitialOverview, "8 BPP mode grayscale "},
        {ViewMode::Bpp8, false, true, kInitialOverview, "8 BPP mode grayscale reversed "},
        {ViewMode::Bpp8, true, true, clutTitle, "8 BPP mode CLUT "},
        {ViewMode::Bpp15, false, false, kInitialOverview, "15 BPP mode "},
        {ViewMode::Bpp15, true, true, kInitialOverview, "15 BPP mode "},
        {ViewMode::Bpp15, false, true, kInitialOverview, "15 BPP mode "},
        {ViewMode::Bpp24, false, false, kInitialOverview, "24 BPP (MDEC) mode "},
        {ViewMode::Bpp24, true, true, kInitialOverview, "24 BPP (MDEC) mode "},
    };
    for (const Case& c : cases) {
        // Several rows share a mode title, so the flags are needed to tell which one failed.
        SCOPED_TRACE(testing::Message() << c.mode_title << "useClut " << c.useClut
                                        << ", reversed " << c.grayReversed);
        TitleTexts titles = formatTitles(initial, marker, c.mode, c.useClut, c.grayReversed);
        EXPECT_EQ(std::string(titles.overview), c.overview);
        EXPECT_EQ(std::string(titles.mode), c.mode_title);
    }
}

TEST(FormatTitles, PositionsAndOffsets) {
    struct Case {
        WordRect selection;
        ClutMarker marker;
        const char* overview;
    };
    // Three digits are a minimum and not a limit: 8 is padded to 008 while 1008 keeps its four.
    // The marker at (1008, 511) gives (511 * 1024 + 1008) * 2 = 1048544, or 0xFFFE0.
    const Case cases[] = {
        {{384, 192, 256, 128}, {256, 192, 256},
         "(X:384, Y:192, Offset:0x60300) [W:256, H:128] CLUT(X:256, Y:192, Offset:0x60200)"},
        {{0, 0, 64, 64}, {0, 0, 16},
         "(X:000, Y:000, Offset:0x00000) [W:064, H:064] CLUT(X:000, Y:000, Offset:0x00000)"},
        {{640, 8, 384, 504}, {1008, 511, 16},
         "(X:640, Y:008, Offset:0x04500) [W:384, H:504] CLUT(X:1008, Y:511, Offset:0xFFFE0)"},
        {{5, 7, 8, 8}, {768, 1, 256},
         "(X:005, Y:007, Offset:0x0380A) [W:008, H:008] CLUT(X:768, Y:001, Offset:0x00E00)"},
    };
    for (const Case& c : cases) {
        TitleTexts titles = formatTitles(c.selection, c.marker, ViewMode::Bpp4, true, false);
        EXPECT_EQ(std::string(titles.overview), c.overview);
    }
}

TEST(FormatPointerReadout, WorkedValues) {
    struct Case {
        int x, y;
        const char* text;
    };
    // For (394, 202) the offset is (202 * 1024 + 394) * 2 = 414484, or 0x65314.
    const Case cases[] = {
        {394, 202, "X:394, Y:202, Offset:0x65314"},
        {5, 7, "X:005, Y:007, Offset:0x0380A"},
        {0, 0, "X:000, Y:000, Offset:0x00000"},
        {1023, 511, "X:1023, Y:511, Offset:0xFFFFE"},
        {1021, 0, "X:1021, Y:000, Offset:0x007FA"},
    };
    for (const Case& c : cases) {
        char text[kTitleCapacity];
        // Filling the buffer first makes a missing terminator visible, as the text would run on
        // into the x characters.
        std::memset(text, 'x', sizeof text);
        formatPointerReadout(text, c.x, c.y);
        EXPECT_EQ(std::string(text), c.text);
    }
}

// The titles' number fields written out digit by digit, without printf: a decimal of at least
// three characters, zeros after the sign ("-01", "007", "-2147483648"), and an offset of at least
// five uppercase hexadecimal digits.
std::string decimalField(int value) {
    const bool negative = value < 0;
    // INT_MIN has no positive counterpart in int, so the value is widened and then subtracted from
    // zero in unsigned arithmetic, which gives 2147483648.
    unsigned long long magnitude =
        negative ? 0ull - static_cast<unsigned long long>(static_cast<long long>(value))
                 : static_cast<unsigned long long>(value);
    std::string digits;
    // The body runs at least once, so 0 yields the digit "0" and is then padded to "000".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude > 0);
    // The sign takes one of the three characters, leaving two digits to fill: -1 becomes "-01",
    // while -1000 is already long enough.
    const size_t width = negative ? 2 : 3;
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return (negative ? "-" : "") + digits;
}

std::string hexField(unsigned value) {
    std::string digits;
    // Takes four bits at a time from the low end, so each digit goes in at the front. The value is
    // unsigned, so the shift brings in zeros and the loop ends after eight digits at most.
    do {
        digits.insert(digits.begin(), "0123456789ABCDEF"[value & 0xF]);
        value >>= 4;
    } while (value > 0);
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    return digits;
}

// (y * 1024 + x) * 2 taken modulo 2^32, the way the offset wraps.
unsigned wrappedOffset(int x, int y) {
    // Going through unsigned first turns -1 into 0xFFFFFFFF, which is defined for every int. The
    // 64-bit sum and its double then stay below 2^44, so nothing overflows before the mask.
    unsigned long long sum = (static_cast<unsigned long long>(static_cast<unsigned>(y)) << 10) +
                             static_cast<unsigned>(x);
    return static_cast<unsigned>((sum * 2) & 0xFFFFFFFFull);
}

TEST(Titles, IndependentFieldsAgreeWithWorkedTexts) {
    // The helpers above, checked against texts written out by hand.
    EXPECT_EQ(decimalField(5), "005");
    EXPECT_EQ(decimalField(1008), "1008");
    EXPECT_EQ(decimalField(-1), "-01");
    EXPECT_EQ(decimalField(-1000), "-1000");
    EXPECT_EQ(decimalField(INT_MIN), "-2147483648");
    EXPECT_EQ(hexField(0x380A), "0380A");
    EXPECT_EQ(hexField(0xFFFFFFFFu), "FFFFFFFF");
    // Doubled, INT_MIN is a multiple of 2^32 and drops out. Row -1 leaves -1024 * 2 = -2048, which
    // is 0xFFFFF800.
    EXPECT_EQ(wrappedOffset(INT_MIN, -1), 0xFFFFF800u);
}

TEST(Titles, ExtremeValuesArePrintedWhole) {
    // Two states written out whole by hand, then the grid through the independent fields.
    char readout[kTitleCapacity];
    formatPointerReadout(readout, INT_MIN, -1);
    EXPECT_EQ(std::string(readout), "X:-2147483648, Y:-01, Offset:0xFFFFF800");
    // Modulo 2^32 the doubled x is -2 and the row part is -2048. Together they are -2050, or
    // 0xFFFFF7FE.
    formatPointerReadout(readout, INT_MAX, INT_MAX);
    EXPECT_EQ(std::string(readout), "X:2147483647, Y:2147483647, Offset:0xFFFFF7FE");

    const int values[] = {INT_MIN, INT_MIN + 1, -1, -1000, 0, 99999, INT_MAX - 1, INT_MAX};
    for (int a : values) {
        for (int b : values) {
            SCOPED_TRACE(testing::Message() << a << ", " << b);
            char text[kTitleCapacity];
            formatPointerReadout(text, a, b);
            EXPECT_EQ(std::string(text), "X:" + decimalField(a) + ", Y:" + decimalField(b) +
                                             ", Offset:0x" + hexField(wrappedOffset(a, b)));

            // Width and height take b and a, and the marker below sits at (b, a). Any mix-up of
            // two fields therefore shows wherever a and b differ.
            const WordRect selection = {a, b, b, a};
            const ClutMarker marker = {b, a, 256};
            TitleTexts titles = formatTitles(selection, marker, ViewMode::Bpp8, true, false);
            const std::string clut = "CLUT(X:" + decimalField(b) + ", Y:" + decimalField(a) +
                                     ", Offset:0x" + hexField(wrappedOffset(b, a)) + ")";
            EXPECT_EQ(std::string(titles.overview),
                      "(X:" + decimalField(a) + ", Y:" + decimalField(b) + ", Offset:0x" +
                          hexField(wrappedOffset(a, b)) + ") [W:" + decimalField(b) +
                          ", H:" + decimalField(a) + "] " + clut);
        }
    }
}

// Where both pictures share one window, its title carries both, whole, whatever their lengths.
TEST(Titles, JoinedTitleKeepsBothTexts) {
    struct Case {
        const char* overview;
        const char* mode;
        const char* joined;
    };
    // The separator is " | ", but an overview that already ends in a space adds no second one. The
    // mode text keeps its own trailing space, and an empty overview still gets the full separator.
    const Case cases[] = {
        {"(X:384, Y:192, Offset:0x60300) [W:256, H:128] ", "4 BPP mode CLUT ",
         "(X:384, Y:192, Offset:0x60300) [W:256, H:128] | 4 BPP mode CLUT "},
        {"VRAM overview", "Mode viewer", "VRAM overview | Mode viewer"},
        {"(X:384, Y:192, Offset:0x60300) [W:256, H:128] ", "X:400, Y:200, Offset:0x64320",
         "(X:384, Y:192, Offset:0x60300) [W:256, H:128] | X:400, Y:200, Offset:0x64320"},
        {"", "15 BPP mode ", " | 15 BPP mode "},
    };
    for (const Case& c : cases) {
        char text[kJoinedTitleCapacity];
        joinTitles(text, c.overview, c.mode);
        EXPECT_STREQ(text, c.joined);
    }
    // The longest titles of each, joined, are cut nowhere (the overview's, with its CLUT text,
    // ends in no space).
    const TitleTexts longest = formatTitles({-2147483647, -2147483647, -2147483647, -2147483647},
                                            {-2147483647, -2147483647, 256}, ViewMode::Bpp4,
                                            true, false);
    char text[kJoinedTitleCapacity];
    joinTitles(text, longest.overview, longest.mode);
    // The expected text is built in a std::string, which has no capacity that could cut it as
    // well.
    EXPECT_EQ(std::string(text), std::string(longest.overview) + " | " + longest.mode);
}

}  // namespace
