/*
 * These tests drive the palette operations through a headless graphics screen and compare two
 * results of each: the 8-bit entries in screenPalette and the 6-bit colours in the screen buffer's
 * palette. Before an operation runs, both tables hold a marker, so a check can tell entries that
 * were written from entries that were left alone. Colour maps go through a file in a temporary
 * folder and settings.colorMapName, the same route LoadColorMap uses. Random operations are
 * checked by seeding the generator, running the operation, then seeding it again and repeating the
 * draws by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "palette/palette_store.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/program_end.h"
#include "platform/random.h"
#include "tests/test_support.h"
#include "ui/program.h"
#include "ui/settings.h"

namespace molvex {
namespace {

// Takes red first although the structure stores blue first. The reserved byte is 0, so comparing
// with an entry that still carries the marker's 0xAA fails even when the colours agree.
PaletteEntry Entry(int red, int green, int blue) {
    return PaletteEntry{.blue = static_cast<uint8_t>(blue),
                        .green = static_cast<uint8_t>(green),
                        .red = static_cast<uint8_t>(red),
                        .reserved = 0};
}

// The display keeps six bits per component, so the division drops the low two: 255 becomes 63 and
// 3 becomes 0.
Rgb6 Shown(const PaletteEntry& entry) {
    return Rgb6{static_cast<uint8_t>(entry.red / 4), static_cast<uint8_t>(entry.green / 4),
                static_cast<uint8_t>(entry.blue / 4)};
}

// A headless run in graphics mode, in a folder of its own, with every entry of
// the display and of screenPalette set to a marker colour that no operation here
// produces by accident.
class PaletteStore : public ::testing::Test {
  protected:
    // The marks go in last, so nothing that the reset or the start of graphics mode writes can be
    // left in the tables.
    void SetUp() override {
        ResetProgramState();
        test::EnterGraphicsMode(0);
        ASSERT_TRUE(GraphicsActive());
        MarkPalettes();
    }
    // SetDisplayColour clears the reserved byte, so 0xAA has to be stored after it. That byte
    // exposes a rewrite of screenPalette even when the new colour equals the marker's.
    void MarkPalettes() {
        for (int i = 0; i < 256; ++i) SetDisplayColour(i, 4, 8, 12);
        for (PaletteEntry& entry : screenPalette) entry.reserved = 0xAA;
    }
    void TearDown() override { CloseGraph(); }

    // Entry i matches on the display and in screenPalette (reserved byte included).
    void ExpectColour(int i, const PaletteEntry& colour) {
        EXPECT_EQ(screenPalette[static_cast<size_t>(i)], colour) << "entry " << i;
        EXPECT_EQ(ScreenBuffer().Palette()[static_cast<size_t>(i)], Shown(colour)) << "entry " << i;
    }
    // Both ends are included, and a range with from above to checks nothing, as with 256 to 255
    // after all entries were set. The display's marker is 4, 8, 12 divided by 4, which is 1, 2, 3.
    void ExpectUnchanged(int from, int to) {
        for (int i = from; i <= to; ++i) {
            const PaletteEntry marker{.blue = 12, .green = 8, .red = 4, .reserved = 0xAA};
            EXPECT_EQ(screenPalette[static_cast<size_t>(i)], marker) << "entry " << i;
            EXPECT_EQ(ScreenBuffer().Palette()[static_cast<size_t>(i)], (Rgb6{1, 2, 3}))
                << "entry " << i;
        }
    }
    void LoadMap(const std::string& text) {
        folder_.Write("TEST.MAP", text);
        settings.colorMapName = "TEST.MAP";
        LoadColorMap();
    }

    // Members outlive TearDown, so the folder and the platform still exist when CloseGraph runs.
    test::TempFolder folder_;
    HeadlessPlatform platform_;
};

// A seed whose first draw from Random(n) is r, to drive a step of known size.
uint32_t SeedGiving(int n, int r) {
    // The search has no end unless r is a value Random(n) can give. It also leaves the generator
    // one draw on, so the caller must seed again with the result.
    for (uint32_t seed = 0;; ++seed) {
        Randomize(seed);
        if (Random(n) == r) return seed;
    }
}

TEST_F(PaletteStore, JitterComponentStepsWithinItsDegreeAndWraps) {
    struct Case {
        int degree, start, r, result;
    };
    // The result is start + degree - r, modulo 256. Degree 100 from 0 with r 199 gives -99, which
    // wraps to 157; from 250 with r 0 it gives 350, which wraps to 94. With degree 256, r 0 comes
    // back to the start value.
    const Case cases[] = {
        {1, 10, 0, 11},     {1, 10, 1, 10},    {1, 255, 0, 0}, {2, 255, 0, 1},   {2, 255, 3, 254},
        {100, 0, 199, 157}, {100, 250, 0, 94}, {256, 7, 0, 7}, {256, 7, 511, 8}, {0, 33, 0, 33},
    };
    for (const Case& c : cases) {
        Randomize(SeedGiving(2 * c.degree, c.r));
        uint8_t component = static_cast<uint8_t>(c.start);
        JitterComponent(c.degree, component);
        EXPECT_EQ(component, c.result)
            << "degree " << c.degree << " from " << c.start << " r " << c.r;
    }
}

TEST_F(PaletteStore, RandomizePaletteDrawsInTheDocumentedOrder) {
    for (int degree : {0, 1, 16, 256}) {
        SCOPED_TRACE(degree);
        Randomize(777);
        RandomizePalette(degree);
        const uint32_t after = RandomSeed();

        // The start colour red, green, blue; then per entry a component and its step.
        Randomize(777);
        // A braced list is evaluated from left to right, so red surely takes the first draw.
        int colour[3] = {Random(255), Random(255), Random(255)};
        for (int i = 0; i < 256; ++i) {
            int& c = colour[Random(3)];
            // Adding 256 keeps the left side of % positive: the lowest case, component 0 with
            // degree 256 and draw 511, gives 1. The reference c changes one component, and the
            // other two carry over to the next entry.
            c = (c + 256 + degree - Random(2 * degree)) % 256;
            ExpectColour(i, Entry(colour[0], colour[1], colour[2]));
        }
        // Equal seeds show that RandomizePalette made no draws beyond those repeated here, which
        // matching colours alone would not.
        EXPECT_EQ(RandomSeed(), after);
    }
}

TEST_F(PaletteStore, RandomizePaletteOfDegreeZeroIsTheStartColourEverywhere) {
    Randomize(4242);
    // Separate statements fix the order of the draws; as arguments of a single call they could be
    // evaluated in any order.
    const int red = Random(255);
    const int green = Random(255);
    const int blue = Random(255);
    const PaletteEntry start = Entry(red, green, blue);
    Randomize(4242);
    RandomizePalette(0);
    for (int i = 0; i < 256; ++i) ExpectColour(i, start);
}

TEST_F(PaletteStore, SetDisplayColourSendsSixBitsAndKeepsEight) {
    SetDisplayColour(9, 3, 252, 255);
    EXPECT_EQ(screenPalette[9], Entry(3, 252, 255));
    EXPECT_EQ(ScreenBuffer().Palette()[9], (Rgb6{0, 63, 63}));
    // The table alone.
    SetPaletteEntry(10, 200, 100, 50);
    EXPECT_EQ(screenPalette[10], Entry(200, 100, 50));
    EXPECT_EQ(ScreenBuffer().Palette()[10], (Rgb6{1, 2, 3}));
}

TEST_F(PaletteStore, ApplyFilePaletteSetsTheEntriesOfTheBitCount) {
    // The reserved byte 0x55 must not reach screenPalette, since ExpectColour wants 0 there.
    for (int i = 0; i < 256; ++i) {
        filePalette[static_cast<size_t>(i)] = PaletteEntry{.blue = static_cast<uint8_t>(i),
                                                           .green = static_cast<uint8_t>(255 - i),
                                                           .red = static_cast<uint8_t>(i / 2),
                                                           .reserved = 0x55};
    }
    struct Case {
        int bitCount, entries;
    };
    for (const Case c : {Case{1, 2}, Case{4, 16}, Case{8, 256}}) {
        SCOPED_TRACE(c.bitCount);
        // Each pass needs fresh marks, or the entries set for a smaller bit count would pass
        // without being written again.
        MarkPalettes();
        currentHeader.info.biBitCount = static_cast<uint16_t>(c.bitCount);
        ApplyFilePalette();
        for (int i = 0; i < c.entries; ++i) ExpectColour(i, Entry(i / 2, 255 - i, i));
        ExpectUnchanged(c.entries, 255);
    }
}

TEST_F(PaletteStore, ColourMapOfTenLinesChangesTenEntries) {
    std::string map;
    for (int i = 0; i < 10; ++i)
        map += std::to_string(i) + " " + std::to_string(10 * i) + " " + std::to_string(255 - i) +
               "\r\n";
    LoadMap(map);
    for (int i = 0; i < 10; ++i) ExpectColour(i, Entry(i, 10 * i, 255 - i));
    ExpectUnchanged(10, 255);
}

TEST_F(PaletteStore, ColourMapReadingRules) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<PaletteEntry> entries;  // from entry 0; the rest unchanged
    };
    // In the first case entry 0 takes 10 20 from one line and 30 from the next, and 40 50 is
    // dropped because the following entry starts on a new line. A number missing at the end of the
    // text counts as 0. The Ctrl-Z literal is split because a hex escape would otherwise take in
    // the 4 that follows.
    const Case cases[] = {
        {"numbers spread over lines, rest of a line skipped",
         "10 20\r\n30 40 50\r\n1 2 3\r\n",
         {Entry(10, 20, 30), Entry(1, 2, 3)}},
        {"last line short and unended", "1 2 3\r\n7 8", {Entry(1, 2, 3), Entry(7, 8, 0)}},
        {"tabs and bare line feeds are blanks",
         "\t5\t6\t7\n8 9 10\n",
         {Entry(5, 6, 7), Entry(8, 9, 10)}},
        {"values outside 0..255 clamped",
         "300 -5 256\r\n99999999999 -99999999999 0\r\n",
         {Entry(255, 0, 255), Entry(255, 0, 0)}},
        {"Ctrl-Z ends the text",
         "1 2 3\r\n\x1a"
         "4 5 6\r\n",
         {Entry(1, 2, 3)}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkPalettes();
        LoadMap(c.text);
        for (size_t i = 0; i < c.entries.size(); ++i)
            ExpectColour(static_cast<int>(i), c.entries[i]);
        ExpectUnchanged(static_cast<int>(c.entries.size()), 255);
    }
}

TEST_F(PaletteStore, ColourMapStopsAfter256Entries) {
    std::string map;
    // The modulo keeps red within 0..255, so clamping plays no part here.
    for (int i = 0; i < 300; ++i) map += std::to_string(i % 256) + " 1 2\r\n";
    LoadMap(map);
    for (int i = 0; i < 256; ++i) ExpectColour(i, Entry(i, 1, 2));
}

TEST_F(PaletteStore, ColourMapNamedNulChangesNothing) {
    // No such file is written, yet the load returns normally, unlike the missing NOPE.MAP, which
    // ends the program.
    settings.colorMapName = "NUL";
    LoadColorMap();
    ExpectUnchanged(0, 255);
}

TEST_F(PaletteStore, ColourMapWithAMalformedNumberStopsBeforeThatEntry) {
    folder_.Write("BAD.MAP", "1 2 3\r\n4 5 6\r\n12, 7 8\r\n9 9 9\r\n");
    settings.colorMapName = "BAD.MAP";
    try {
        LoadColorMap();
        FAIL() << "a malformed number must end the program";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 106);
    }
    // Entries are set as their lines are read, so the two lines before the malformed "12," stay in
    // force, and the valid line after it is never reached.
    ExpectColour(0, Entry(1, 2, 3));
    ExpectColour(1, Entry(4, 5, 6));
    ExpectUnchanged(2, 255);
    EXPECT_NE(platform_.Transcript().find("Runtime error 106 at "), std::string::npos);
}

TEST_F(PaletteStore, MissingColourMapIsAFileNotFoundError) {
    settings.colorMapName = "NOPE.MAP";
    try {
        LoadColorMap();
        FAIL() << "a missing map must end the program";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 2);
    }
    ExpectUnchanged(0, 255);
}

TEST_F(PaletteStore, ColourMapWrittenFromScreenPaletteReadsBackExactly) {
    RandomizePalette(256);
    // The copy must be taken before MarkPalettes overwrites screenPalette. Degree 256 lets
    // components step over the whole byte range.
    const PaletteTable written = screenPalette;
    std::string map;
    for (const PaletteEntry& e : written) {
        map += std::to_string(e.red) + " " + std::to_string(e.green) + " " +
               std::to_string(e.blue) + "\r\n";
    }
    MarkPalettes();
    LoadMap(map);
    for (int i = 0; i < 256; ++i) ExpectColour(i, written[static_cast<size_t>(i)]);
}

}  // namespace
}  // namespace molvex
