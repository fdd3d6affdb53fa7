// The computations both halves share, on their own: the random source's sequence,
// worked out by hand from its recurrence, and colour maps read from text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/colour_map.h"
#include "base/random_palette.h"
#include "base/random_source.h"

namespace molvex {
namespace {

TEST(RandomSource, StepsByItsRecurrenceAndScalesTheHighBits) {
    RandomSource random(0);
    // Each call first steps the seed to seed * 134775813 + 1, modulo 2^32, and then returns seed *
    // limit / 2^32. From 0 the seed becomes 1, and the quotient rounds down to 0.
    EXPECT_EQ(random.Below(1000), 0);  // seed 1: 1000 / 2^32
    EXPECT_EQ(random.Seed(), 1u);
    // seed 134775814: 134775814000 / 2^32 = 31.4
    EXPECT_EQ(random.Below(1000), 31);
    EXPECT_EQ(random.Below(0), 0);  // still a step
    // Unsigned arithmetic wraps at 2^32 just as the recurrence does, so the expected seed can be
    // written out directly.
    EXPECT_EQ(random.Seed(), 134775814u * 134775813u + 1u);
    // The seed is the whole state: a source started from it continues the same sequence.
    RandomSource again(random.Seed());
    EXPECT_EQ(again.Below(256), random.Below(256));
}

TEST(RandomPalette, DegreeZeroIsTheStartColourAndTheSourceMovesOnByEveryDraw) {
    RandomSource random(99);
    RandomSource start(99);
    // A twin source with the same seed predicts the start colour. Braces evaluate left to right,
    // so the draws go to red, green and blue in that order.
    const Rgb8 first{static_cast<uint8_t>(start.Below(255)), static_cast<uint8_t>(start.Below(255)),
                     static_cast<uint8_t>(start.Below(255))};
    const Palette palette = RandomPalette(0, random);
    EXPECT_EQ(palette.count, 256);
    for (const Rgb8& colour : palette.colours) EXPECT_EQ(colour, first);
    // The bound does not affect how the seed moves, so Below(1) can stand in for any draw: 3 for
    // the start colour and 512 here.
    for (int i = 0; i < 2 * 256; ++i) start.Below(1);  // which component, and its step
    EXPECT_EQ(random.Seed(), start.Seed());
}

TEST(ColourMap, ReadsEntriesByTheProgramsRules) {
    struct Case {
        std::string text;
        std::vector<Rgb8> entries;
        bool malformed;
    };
    // Numbers may run over line ends, and text after an entry's third number is skipped. $10 is
    // hexadecimal 16, while 300 and -5 are clamped to 255 and 0. A bad number drops its entry and
    // all that follow; a missing last one counts as 0, and the byte 0x1A ends the text.
    const Case cases[] = {
        {"1 2 3\r\n4 5 6 and a remark\n7\n8\n9", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, false},
        {"$10 300 -5\r\n", {{16, 255, 0}}, false},
        {"1 2 3\n4 5 x\n7 8 9\n", {{1, 2, 3}}, true},
        {"1 2 3\n4 5", {{1, 2, 3}, {4, 5, 0}}, false},
        {"1 2 3\n\x1a 4 5 6\n", {{1, 2, 3}}, false},
        {"", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ColourMap map = ReadColourMap(c.text);
        EXPECT_EQ(map.entries, c.entries);
        EXPECT_EQ(map.malformed, c.malformed);
    }
    std::string long_map;
    // 300 good lines, of which the map keeps as many as a palette can hold.
    for (int i = 0; i < 300; ++i) long_map += std::to_string(i % 256) + " 0 0\n";
    EXPECT_EQ(ReadColourMap(long_map).entries.size(), 256u);
}

TEST(ColourMap, GoesOverThePalettesFirstEntriesOnly) {
    Palette under;
    under.count = 3;
    under.colours[0] = under.colours[1] = under.colours[2] = Rgb8{9, 9, 9};
    const Palette over = MapOver(ReadColourMap("1 2 3\n4 5 6\n"), under);
    EXPECT_EQ(over.colours[0], (Rgb8{1, 2, 3}));
    EXPECT_EQ(over.colours[1], (Rgb8{4, 5, 6}));
    EXPECT_EQ(over.colours[2], (Rgb8{9, 9, 9}));
    EXPECT_EQ(over.count, 3);
}

}  // namespace
}  // namespace molvex
