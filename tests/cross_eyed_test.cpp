// Pictures for crossed eyes, from molvex-hide and molvex-animate: a near shape's
// partners lie further apart than the background's, so molvex-decode reads it in
// front only when told --cross-eyed, and behind otherwise; wall-eyed pictures read
// the other way round.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/picture_reader.h"
#include "tests/animate_test_support.h"
#include "tests/test_pngs.h"
#include "tests/test_support.h"
#include "tests/tool_runs.h"

namespace molvex {
namespace {

using test::RunBuilt;
using test::ToolRun;

// The mean grey of molvex-decode's picture inside and outside a box.
struct Greys {
    double inside = 0, outside = 0;
};

Greys MeanGreys(const std::string& path, int left, int top, int right, int bottom, int margin) {
    const image::RgbImage depth = image::ReadRgbImage(path);
    double inside = 0, outside = 0;
    int in = 0, out = 0;
    for (int y = 8; y + 8 < depth.Height(); ++y) {
        for (int x = margin; x + margin < depth.Width(); ++x) {
            const double grey = depth.At(x, y).r;
            if (x >= left && x < right && y >= top && y < bottom) {
                inside += grey;
                ++in;
            } else {
                outside += grey;
                ++out;
            }
        }
    }
    return {inside / in, outside / out};
}

// Decodes the picture both ways and says which way shows the box in front.
void ExpectNearOnlyWhenDecoded(const std::string& picture, bool crossEyed, int left, int top,
                               int right, int bottom, int margin) {
    for (bool decodeCrossed : {false, true}) {
        std::vector<std::string> arguments = {"--min-separation=60", "--max-separation=84", picture,
                                              "depth.png"};
        if (decodeCrossed) arguments.insert(arguments.begin(), "--cross-eyed");
        const ToolRun run = RunBuilt("molvex-decode", arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        const Greys greys = MeanGreys("depth.png", left, top, right, bottom, margin);
        SCOPED_TRACE(picture + (decodeCrossed ? " decoded --cross-eyed" : " decoded wall-eyed"));
        // White is near: a shape in front is lighter than the wall around it.
        if (decodeCrossed == crossEyed) {
            EXPECT_GT(greys.inside, greys.outside + 100);
        } else {
            EXPECT_LT(greys.inside + 100, greys.outside);
        }
    }
}

// A near square on a far wall, as a 16-bit depth map.
void WriteSquare(const test::TempFolder& folder) {
    test::PngFixture png;
    png.width = 400;
    png.height = 160;
    png.bitDepth = 16;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            png.samples.push_back(x >= 150 && x < 250 && y >= 40 && y < 120 ? 65535 : 0);
    folder.Write("square.png", test::EncodePng(png));
}

// Away from the square's edges, where one eye's view is hidden.
void ExpectSquareNearOnlyWhenDecoded(const std::string& picture, bool crossEyed) {
    ExpectNearOnlyWhenDecoded(picture, crossEyed, 165, 50, 235, 110, 48);
}

TEST(CrossEyed, HiddenSquareIsInFrontOnlyForCrossedEyes) {
    const test::TempFolder folder;
    WriteSquare(folder);
    for (bool crossEyed : {false, true}) {
        const std::string out = crossEyed ? "crossed.png" : "wall.png";
        std::vector<std::string> arguments = {"--repeat=80", "--seed=3", "square.png", "dots:16",
                                              out};
        if (crossEyed) arguments.insert(arguments.begin(), "--cross-eyed");
        const ToolRun run = RunBuilt("molvex-hide", arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        ExpectSquareNearOnlyWhenDecoded(out, crossEyed);
    }
}

TEST(CrossEyed, AnimatedSquareIsInFrontOnlyForCrossedEyes) {
    const test::TempFolder folder;
    WriteSquare(folder);
    for (bool crossEyed : {false, true}) {
        const std::string out = crossEyed ? "crossed/" : "wall/";
        std::vector<std::string> arguments = {"--repeat=80", "--seed=5", "dots:16", "square.png",
                                              out};
        if (crossEyed) arguments.insert(arguments.begin(), "--cross-eyed");
        const ToolRun run = test::RunAnimate(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        ExpectSquareNearOnlyWhenDecoded(out + "f0000.png", crossEyed);
    }
}

}  // namespace
}  // namespace molvex
