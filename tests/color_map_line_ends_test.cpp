// A colour map's lines may end in CR LF, in LF alone or in CR alone (as some old
// editors save them); whatever follows an entry's third number is skipped up to the
// line end. Driven through the menu: the recolouring loop's M, and the information
// screen's listing.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tests/test_support.h"

namespace molvex {
namespace {

struct Rgb {
    int red, green, blue;
};

struct LineEndCase {
    const char* what;
    std::string text;
    std::vector<Rgb> entries;  // from entry 0
};

void PrintTo(const LineEndCase& c, std::ostream* out) {
    *out << c.what;
}

// Each line holds a fourth number that must be skipped with the rest of its line.
const LineEndCase kLineEndCases[] = {
    {"CR alone",
     "10 20 30 99\r40 50 60 99\r70 80 90 99\r",
     {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}},
    {"CR LF", "10 20 30 99\r\n40 50 60 99\r\n", {{10, 20, 30}, {40, 50, 60}}},
    {"LF alone", "10 20 30 99\n40 50 60 99\n", {{10, 20, 30}, {40, 50, 60}}},
    {"mixed, the last line unended",
     "1 2 3 99\r\n4 5 6 99\r7 8 9 99\n10 11 12",
     {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}},
    {"an empty line after a CR", "1 2 3 99\r\r4 5 6 99\r", {{1, 2, 3}, {4, 5, 6}}},
};

class ColorMapLineEndTest : public test::ProgramTest,
                            public ::testing::WithParamInterface<LineEndCase> {
  protected:
    ColorMapLineEndTest() { folder.Write("OLD.MAP", GetParam().text); }
};

// C C names the map; G I 0 captures a screen without a shape, whose recolouring loop
// takes M (load the map) and then X; the captured file keeps the palette loaded.
TEST_P(ColorMapLineEndTest, RecolouringLoadsEveryEntryIntoTheCapturedPalette) {
    platform.Keys("CC").Line("OLD.MAP").Keys("GI0X").Keys("MX").Keys("Q");
    ASSERT_EQ(Run(), 0);
    const std::vector<uint8_t> file = folder.Read("MOLVEX.BMP");
    ASSERT_GE(file.size(), 1078u);
    for (size_t i = 0; i < 256; ++i) {
        // Entries the map does not reach stay as the program started: black.
        const Rgb expected = i < GetParam().entries.size() ? GetParam().entries[i] : Rgb{0, 0, 0};
        const size_t at = 54 + 4 * i;
        ASSERT_EQ((std::vector<int>{file[at], file[at + 1], file[at + 2], file[at + 3]}),
                  (std::vector<int>{expected.blue, expected.green, expected.red, 0}))
            << "palette entry " << i;
    }
}

// I C lists the map below the chooser, one entry a line, and waits for a key.
TEST_P(ColorMapLineEndTest, InformationScreenListsEveryEntry) {
    platform.Keys("CC").Line("OLD.MAP").Keys("IC").Keys(" ").Keys("Q");
    ASSERT_EQ(Run(), 0);
    // Key reads: C, C, the name's 7 keys and Enter, I, C; the 13th waits below the list.
    const ConsoleBuffer& listing = ScreenAt(12);
    std::vector<std::string> rows = {"Information about File:",
                                     "",
                                     "Select a file:",
                                     "--------------",
                                     "(I)nput",
                                     "(P)attern",
                                     "(O)utput",
                                     "(C)olor Map"};
    for (size_t i = 0; i < GetParam().entries.size(); ++i) {
        const Rgb& e = GetParam().entries[i];
        rows.push_back("Col:" + std::to_string(i) + " R:" + std::to_string(e.red) +
                       " G:" + std::to_string(e.green) + " B:" + std::to_string(e.blue));
    }
    rows.push_back("");
    ExpectRows(listing, rows);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, ColorMapLineEndTest, ::testing::ValuesIn(kLineEndCases));

}  // namespace
}  // namespace molvex
