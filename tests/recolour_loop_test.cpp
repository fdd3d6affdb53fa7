#include "engine/recolour_loop.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "bitmap/bitmap_format.h"
#include "palette/palette_store.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/program_end.h"
#include "platform/random.h"
#include "platform/services.h"
#include "tests/test_support.h"
#include "ui/program.h"
#include "ui/settings.h"

namespace molvex {
namespace {

struct Colour {
    int red = 0, green = 0, blue = 0;
};

Rgb6 SixBit(const Colour& c) {
    return Rgb6{static_cast<uint8_t>(c.red / 4), static_cast<uint8_t>(c.green / 4),
                static_cast<uint8_t>(c.blue / 4)};
}

// One step of the palette map's walk as the random source drives it: a component
// (red, green, blue), then a step of -99 .. +100.
void WalkStep(Colour& c) {
    int* component[3] = {&c.red, &c.green, &c.blue};
    int& value = *component[Random(3)];
    value = (value + 256 + 100 - Random(200)) % 256;
}

void SkipDraws(int count) {
    for (int i = 0; i < count; ++i) Random(2);
}

// The loop on a 320x200 screen (grid bars 10 x 3 pixels), with the random source at
// a known state.
class RecolourLoopTest : public ::testing::Test {
  protected:
    static constexpr uint32_t kSeed = 2024;

    void SetUp() override {
        ResetProgramState();
        test::EnterGraphicsMode(0);
        ASSERT_TRUE(GraphicsActive());
        Randomize(kSeed);
    }
    void TearDown() override { CloseGraph(); }

    // Runs the loop to its end; a Control-Break (keys run out) fails the test.
    void Run() {
        tonesBefore_ = platform_.TonesStarted();
        try {
            RecolourLoop();
        } catch (const ProgramEnd& end) {
            FAIL() << "the loop ended the program with " << end.exitCode;
        }
    }
    int Beeps() const { return platform_.TonesStarted() - tonesBefore_; }
    const std::array<Rgb6, 256>& Display() { return ScreenBuffer().Palette(); }

    // The colours of the 24 x 8 pixels where the walk shows its index number.
    std::set<int> NumberCellColours(int cell) {
        std::set<int> colours;
        const int top = GetMaxY() / 2;
        for (int y = top; y < top + 8; ++y) {
            for (int x = 8 * cell; x < 8 * cell + 8; ++x) colours.insert(ScreenBuffer().At(x, y));
        }
        return colours;
    }

    test::TempFolder folder_;
    HeadlessPlatform platform_;
    int tonesBefore_ = 0;
};

TEST_F(RecolourLoopTest, DigitKeysGiveRandomPalettesOfDegreeTwoToTheDigit) {
    for (int digit = 0; digit <= 8; ++digit) {
        SCOPED_TRACE(digit);
        Randomize(kSeed + digit);
        platform_.Key('0' + digit).Keys("X");
        Run();
        EXPECT_EQ(Beeps(), 3);
        const PaletteTable chosen = screenPalette;
        const auto shown = Display();

        Randomize(kSeed + digit);
        RandomizePalette(1 << digit);
        EXPECT_EQ(chosen, screenPalette);
        EXPECT_EQ(shown, Display());
    }
}

TEST_F(RecolourLoopTest, UnlistedKeysEndTheLoopAfterTheirBeep) {
    for (int key : {int{'9'}, int{'X'}, int{'q'}, 13, 27, int{' '}}) {
        SCOPED_TRACE(key);
        platform_.Key(key);
        Run();
        EXPECT_EQ(Beeps(), 2);
        EXPECT_EQ(platform_.KeysLeft(), 0);
        // No palette key: the table takes the colours shown, widened to 8 bits.
        EXPECT_EQ(screenPalette[0], PaletteEntry{});
        EXPECT_EQ(screenPalette[1], (PaletteEntry{.blue = 170, .green = 0, .red = 0}));
        EXPECT_EQ(screenPalette[15], (PaletteEntry{.blue = 255, .green = 255, .red = 255}));
    }
}

TEST_F(RecolourLoopTest, ExtendedKeyEndsTheLoopAndItsScanCodeIsDropped) {
    // Up arrow (0, 72 = 'H') must not leave an 'H' for the menu to start a hide with.
    platform_.Key(0).Key(72).Keys("Q");
    Run();
    EXPECT_EQ(Beeps(), 2);
    ASSERT_EQ(platform_.KeysLeft(), 1);
    EXPECT_EQ(ReadKey(), 'Q');
}

TEST_F(RecolourLoopTest, MAndOInEitherCaseLoadTheMapAndTheFilePalette) {
    folder_.Write("TEST.MAP", "10 20 30\r\n40 50 60\r\n");
    settings.colorMapName = "TEST.MAP";
    for (int i = 0; i < 256; ++i)
        filePalette[static_cast<size_t>(i)] =
            PaletteEntry{.blue = 9, .green = 99, .red = 199, .reserved = 7};
    currentHeader.info.biBitCount = 1;

    for (const char* keys : {"MX", "mX"}) {
        SCOPED_TRACE(keys);
        screenPalette = PaletteTable{};
        platform_.Keys(keys);
        Run();
        EXPECT_EQ(Beeps(), 3);
        EXPECT_EQ(screenPalette[0], (PaletteEntry{.blue = 30, .green = 20, .red = 10}));
        EXPECT_EQ(screenPalette[1], (PaletteEntry{.blue = 60, .green = 50, .red = 40}));
        EXPECT_EQ(screenPalette[2], PaletteEntry{});
        EXPECT_EQ(Display()[1], (Rgb6{10, 12, 15}));
    }
    for (const char* keys : {"OX", "oX"}) {
        SCOPED_TRACE(keys);
        screenPalette = PaletteTable{};
        platform_.Keys(keys);
        Run();
        const PaletteEntry applied{.blue = 9, .green = 99, .red = 199, .reserved = 0};
        EXPECT_EQ(screenPalette[0], applied);
        EXPECT_EQ(screenPalette[1], applied);
        EXPECT_EQ(screenPalette[2], PaletteEntry{});
        EXPECT_EQ(Display()[1], (Rgb6{49, 24, 2}));
    }
}

TEST_F(RecolourLoopTest, PaletteMapDrawsTheGridOverTheTopEighth) {
    platform_.Keys("p").TypedAhead('Q').Keys("X");
    Run();
    const Framebuffer& screen = ScreenBuffer();
    for (int i = 0; i < 32; ++i) {
        for (int j = 0; j < 8; ++j) {
            EXPECT_EQ(screen.At(10 * i + 5, 3 * j + 1), 32 * j + i) << "bar " << i << "," << j;
        }
    }
    // Shared edges belong to the bar drawn later: columns go left to right, rows
    // top to bottom within a column.
    EXPECT_EQ(screen.At(10, 3), 33);
    EXPECT_EQ(screen.At(10, 2), 1);
    EXPECT_EQ(screen.At(5, 3), 32);
    EXPECT_EQ(screen.At(5, 24), 224);
    EXPECT_EQ(screen.At(5, 25), 0);
    EXPECT_EQ(screen.At(319, 1), 31);
}

TEST_F(RecolourLoopTest, WalkStartsFromScreenPaletteEntryZeroAndChangesOnlyTheDisplay) {
    // Q is read in the first cycle, which still steps, shows and numbers the colour.
    screenPalette[0] = PaletteEntry{.blue = 120, .green = 80, .red = 40};
    const auto displayBefore = Display();
    platform_.Keys("P").TypedAhead('Q').Keys("X");
    Run();
    const uint32_t after = RandomSeed();
    EXPECT_EQ(Beeps(), 3);
    // With no palette key the table takes the colours shown before the walk: black at 0.
    EXPECT_EQ(screenPalette[0], PaletteEntry{});
    EXPECT_EQ(screenPalette[1], (PaletteEntry{.blue = 170, .green = 0, .red = 0}));

    Randomize(kSeed);
    Colour walked{40, 80, 120};
    WalkStep(walked);
    EXPECT_EQ(RandomSeed(), after) << "one cycle draws twice";
    EXPECT_EQ(Display()[0], SixBit(walked));
    for (int i = 1; i < 256; ++i)
        EXPECT_EQ(Display()[static_cast<size_t>(i)], displayBefore[static_cast<size_t>(i)]);

    // The number 0 in colour 0 over a swatch of colour 127.
    EXPECT_EQ(NumberCellColours(0), (std::set<int>{0, 127}));
    EXPECT_EQ(NumberCellColours(1), (std::set<int>{127}));
    EXPECT_EQ(NumberCellColours(2), (std::set<int>{127}));
}

TEST_F(RecolourLoopTest, DownFromZeroIsTwoFiftyFiveAndUpWrapsBack) {
    screenPalette[0] = PaletteEntry{.blue = 3, .green = 2, .red = 1};
    platform_.Keys("P").TypedAhead('d').TypedAhead('Q').Keys("X");
    Run();
    Randomize(kSeed);
    Colour walked{1, 2, 3};
    WalkStep(walked);
    WalkStep(walked);
    EXPECT_EQ(Display()[255], SixBit(walked));
    EXPECT_EQ(NumberCellColours(0), (std::set<int>{255, 126}));
    EXPECT_EQ(NumberCellColours(2), (std::set<int>{255, 126}));

    // D, U, U, Q: 255, 0, 1, 1. Index 0 keeps the second step's colour.
    const auto displayBefore = Display();
    Randomize(kSeed);
    platform_.Keys("P").TypedAhead('D').TypedAhead('u').TypedAhead('U').TypedAhead('q').Keys("X");
    Run();
    Randomize(kSeed);
    walked = Colour{1, 2, 3};
    WalkStep(walked);
    EXPECT_EQ(Display()[255], SixBit(walked));
    WalkStep(walked);
    EXPECT_EQ(Display()[0], SixBit(walked));
    WalkStep(walked);
    WalkStep(walked);
    EXPECT_EQ(Display()[1], SixBit(walked));
    EXPECT_EQ(Display()[2], displayBefore[2]);
    EXPECT_EQ(NumberCellColours(0), (std::set<int>{1, 128}));
}

TEST_F(RecolourLoopTest, SecondPaletteMapContinuesTheWalkedColourFromIndexZero) {
    // Between the two maps, key 1 gives screenPalette a new entry 0; the second map
    // still carries on from the colour the first one left.
    screenPalette[0] = PaletteEntry{.blue = 30, .green = 20, .red = 10};
    platform_.Keys("P").TypedAhead('U').TypedAhead('Q').Keys("1P").TypedAhead('Q').Keys("X");
    Run();
    EXPECT_EQ(Beeps(), 5);
    const PaletteTable chosen = screenPalette;

    Randomize(kSeed);
    Colour walked{10, 20, 30};
    WalkStep(walked);
    WalkStep(walked);
    SkipDraws(3 + 2 * 256);  // RandomizePalette(2)
    WalkStep(walked);
    EXPECT_EQ(Display()[0], SixBit(walked));
    // Entry 1, walked by the first map, keeps key 1's colour: the second map
    // started again at index 0.
    EXPECT_EQ(Display()[1], (Rgb6{static_cast<uint8_t>(chosen[1].red / 4),
                                  static_cast<uint8_t>(chosen[1].green / 4),
                                  static_cast<uint8_t>(chosen[1].blue / 4)}));

    // screenPalette holds key 1's palette, without the walk.
    Randomize(kSeed);
    SkipDraws(4);
    RandomizePalette(2);
    EXPECT_EQ(chosen, screenPalette);
}

TEST_F(RecolourLoopTest, WalkIsPacedByTheClock) {
    // Four dropped keys and Q: five cycles.
    platform_.Keys("P");
    for (int i = 0; i < 4; ++i) platform_.TypedAhead('x');
    platform_.TypedAhead('Q').Keys("X");
    const uint64_t start = Platform().clock->Milliseconds();
    Run();
    const uint64_t beeps = 3 * 100;
    const uint64_t walking = Platform().clock->Milliseconds() - start - beeps;
    // Between 60 and 200 cycles a second.
    EXPECT_GE(walking, 5u * 5);
    EXPECT_LE(walking, 5u * 17);
}

}  // namespace
}  // namespace molvex
