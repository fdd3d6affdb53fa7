// The palette chart of D then C: 16 x 16 cells of the colour map, labelled above the
// smallest mode, driven headless through the main menu.

#include <gtest/gtest.h>

#include <string>

#include "palette/palette_store.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/surface.h"
#include "tests/test_support.h"
#include "ui/program.h"
#include "ui/settings.h"

namespace molvex {
namespace {

// "R12": appended, as "R" + a string draws a false -Wrestrict from GCC 12.
std::string Labelled(char letter, int value) {
    std::string text(1, letter);
    text += std::to_string(value);
    return text;
}

struct MapColour {
    int red, green, blue;
};

// Distinct values per entry, so each label shows which entry it came from.
MapColour FixtureColour(int entry) {
    return {entry, 255 - entry, entry * 7 % 256};
}

std::string FixtureMap() {
    std::string text;
    for (int c = 0; c < 256; ++c) {
        const MapColour m = FixtureColour(c);
        text += std::to_string(m.red) + " " + std::to_string(m.green) + " " +
                std::to_string(m.blue) + "\r\n";
    }
    return text;
}

using PaletteChartTest = test::ProgramTest;

class PaletteChartModeTest : public PaletteChartTest, public ::testing::WithParamInterface<int> {};

TEST_P(PaletteChartModeTest, CellsFillTheGridAndLabelsShowTheMapValues) {
    const int mode = GetParam();
    folder.Write("MOL1.MAP", FixtureMap());
    platform.Keys("DC").Key('0' + mode).Keys("XQ");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(settings.videoMode, mode);

    const VideoModeSize size = kVideoModes[mode];
    const int w = size.width / 16, h = size.height / 16;
    const Framebuffer& screen = ScreenBuffer();
    ASSERT_EQ(screen.Width(), size.width);
    ASSERT_EQ(screen.Height(), size.height);

    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 16; ++j) {
            const int c = 16 * j + i;
            const MapColour m = FixtureColour(c);
            // What stays visible of cell c: its colour and, above mode 0, its own four
            // labels cut off at the cell's edges.
            Framebuffer cell(w, h);
            const SurfaceView view = SurfaceView::Of(cell);
            FillRect(view, 0, 0, w - 1, h - 1, ColorIndex(c));
            if (mode > 0) {
                const ColorIndex label((c + 127) % 256);
                DrawText8x8(view, 0, 0, std::to_string(c), 1, label);
                DrawText8x8(view, 0, 8, Labelled('R', m.red), 1, label);
                DrawText8x8(view, 0, 16, Labelled('G', m.green), 1, label);
                DrawText8x8(view, 0, 24, Labelled('B', m.blue), 1, label);
            }
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    ASSERT_EQ(screen.At(i * w + x, j * h + y), cell.At(x, y))
                        << "cell " << c << " at " << x << "," << y;
                }
            }
            ASSERT_EQ(screen.Palette()[c],
                      (Rgb6{static_cast<uint8_t>(m.red >> 2), static_cast<uint8_t>(m.green >> 2),
                            static_cast<uint8_t>(m.blue >> 2)}))
                << c;
            ASSERT_EQ(screenPalette[c],
                      (PaletteEntry{static_cast<uint8_t>(m.blue), static_cast<uint8_t>(m.green),
                                    static_cast<uint8_t>(m.red), 0}))
                << c;
        }
    }
    // Below the grid: the last cells' bottom edge line, then rows no cell reaches.
    for (int y = 16 * h; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            ASSERT_EQ(screen.At(x, y), y == 16 * h ? 240 + x / w : 0) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PaletteChartModeTest, ::testing::Values(0, 1, 2));

TEST_F(PaletteChartTest, LabelsTakeTheColour127PlacesOn) {
    folder.Write("MOL1.MAP", FixtureMap());
    platform.Keys("DC2XQ");
    ASSERT_EQ(Run(), 0);
    const Framebuffer& screen = ScreenBuffer();
    auto cellHolds = [&](int c, int colour) {
        const int left = c % 16 * 40, top = c / 16 * 30;
        for (int y = top; y < top + 30; ++y) {
            for (int x = left; x < left + 40; ++x) {
                if (screen.At(x, y) == colour) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(cellHolds(0, 127));
    EXPECT_TRUE(cellHolds(200, 71));
    EXPECT_TRUE(cellHolds(255, 126));
    EXPECT_FALSE(cellHolds(200, 127));
}

TEST_F(PaletteChartTest, HeadingShowsWhileTheMapIsReadAndCellsComeAfter) {
    // The map's first number is malformed: the run ends while the heading is up.
    folder.Write("MOL1.MAP", "12,5 3 4\r\n");
    platform.Keys("DC2");
    ASSERT_EQ(Run(), 106);
    const Framebuffer& screen = ScreenBuffer();
    const int halfWidth = static_cast<int>(std::string("Getting the Palette: MOL1.MAP").size()) * 4;
    int headingPixels = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int v = screen.At(x, y);
            if (v == 0) continue;
            ASSERT_EQ(v, 255) << x << "," << y;  // the drawing colour graphics start leaves
            ASSERT_LE(std::abs(x - 319), halfWidth + 2) << x << "," << y;
            ASSERT_LE(std::abs(y - 239), 6) << x << "," << y;
            ++headingPixels;
        }
    }
    EXPECT_GT(headingPixels, 200);
}

}  // namespace
}  // namespace molvex
