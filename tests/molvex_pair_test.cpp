// molvex-pair through its binary: where the views put a near square on a far
// background, worked out by hand from the viewing model, for each kind of output.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/picture_reader.h"
#include "tests/animate_test_support.h"
#include "tests/test_support.h"
#include "tests/tool_runs.h"

namespace molvex {
namespace {

using image::Rgb8;
using test::RunBuilt;
using test::ToolRun;

constexpr int kWidth = 100, kHeight = 3;
constexpr int kSquareFirst = 40, kSquareEnd = 60;  // columns of the near square
constexpr Rgb8 kFar{10, 20, 30};
constexpr Rgb8 kNear{200, 100, 50};

// With R = 128 and mu = 1/3 a point at z = 1 lies 2R(1 - mu)/(2 - mu) = 102.4 px from
// its partner against 128 at z = 0: the views are 25.6 px apart there, and each eye's
// view moves the square by 12.8 px. A pixel's centre x + 0.5 then lands on pixel
// floor(x + 0.5 +- 12.8): the square's first column 40 on 53 for the left eye (further
// right) and on 27 for the right, its last column 59 on 72 and 46.
constexpr int kLeftFirst = 53, kLeftLast = 72;
constexpr int kRightFirst = 27, kRightLast = 46;

std::string Ppm(int width, int height, const std::function<Rgb8(int x)>& colourAt) {
    std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb8 c = colourAt(x);
            bytes += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
        }
    }
    return bytes;
}

std::string Pgm(int width, int height, const std::function<uint8_t(int x)>& greyAt) {
    std::string bytes = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bytes += static_cast<char>(greyAt(x));
    return bytes;
}

bool InSquare(int x) {
    return x >= kSquareFirst && x < kSquareEnd;
}

void WriteSquareOnWall(const test::TempFolder& folder) {
    folder.Write("picture.ppm",
                 Ppm(kWidth, kHeight, [](int x) { return InSquare(x) ? kNear : kFar; }));
    folder.Write("depth.pgm", Pgm(kWidth, kHeight, [](int x) { return InSquare(x) ? 255 : 0; }));
}

ToolRun Pair(const std::vector<std::string>& arguments) {
    return RunBuilt("molvex-pair", arguments);
}

// The square's view in one row: kNear from first to last, kFar everywhere else, so
// no pixel of the background a moved edge uncovers takes the near colour.
void ExpectSquareAt(const image::RgbImage& picture, int offset, int first, int last) {
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool near = x >= first && x <= last;
            EXPECT_EQ(picture.At(offset + x, y), near ? kNear : kFar) << "x " << x << " y " << y;
        }
    }
}

TEST(MolvexPair, SideBySideAndCrossPutEachEyesViewWhereTheModelSays) {
    const test::TempFolder folder;
    WriteSquareOnWall(folder);
    struct Case {
        std::string kind;
        int firstOnLeft, lastOnLeft, firstOnRight, lastOnRight;
    };
    const Case cases[] = {
        {"side-by-side", kLeftFirst, kLeftLast, kRightFirst, kRightLast},
        {"cross", kRightFirst, kRightLast, kLeftFirst, kLeftLast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        for (const std::string output : {"pair.png", "pair.bmp"}) {
            const ToolRun run = Pair({"--kind=" + c.kind, "picture.ppm", "depth.pgm", output});
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out + run.err, "");
            const image::RgbImage picture = image::ReadRgbImage(output);
            ASSERT_EQ(picture.Width(), 2 * kWidth);
            ASSERT_EQ(picture.Height(), kHeight);
            ExpectSquareAt(picture, 0, c.firstOnLeft, c.lastOnLeft);
            ExpectSquareAt(picture, kWidth, c.firstOnRight, c.lastOnRight);
        }
    }
}

TEST(MolvexPair, TheDisparityFollowsRepeatAndDepth) {
    const test::TempFolder folder;
    WriteSquareOnWall(folder);
    // R = 200, mu = 0.5: s(0) - s(1) = R mu / (2 - mu) = 66.67 px, 33.33 a view:
    // column 40 lands on floor(40.5 + 33.33) = 73 and floor(40.5 - 33.33) = 7.
    const ToolRun run = Pair({"--repeat=200", "--depth=0.5", "picture.ppm", "depth.pgm", "p.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    const image::RgbImage picture = image::ReadRgbImage("p.png");
    ExpectSquareAt(picture, 0, 73, 92);
    ExpectSquareAt(picture, kWidth, 7, 26);
}

TEST(MolvexPair, AnaglyphTakesRedFromTheLeftViewAndGreenAndBlueFromTheRight) {
    const test::TempFolder folder;
    WriteSquareOnWall(folder);
    const ToolRun run = Pair({"--kind=anaglyph", "picture.ppm", "depth.pgm", "a.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    const image::RgbImage picture = image::ReadRgbImage("a.png");
    ASSERT_EQ(picture.Width(), kWidth);
    for (int x = 0; x < kWidth; ++x) {
        const Rgb8 left = x >= kLeftFirst && x <= kLeftLast ? kNear : kFar;
        const Rgb8 right = x >= kRightFirst && x <= kRightLast ? kNear : kFar;
        EXPECT_EQ(picture.At(x, 1), (Rgb8{left.r, right.g, right.b})) << x;
    }
}

TEST(MolvexPair, DuboisColoursAreWorkedInLinearLight) {
    const test::TempFolder folder;
    // A flat red picture: both views are red. In linear light the Dubois matrices give
    // red 0.456 - 0.043 = 0.413 and green -0.040 + 0.378 = 0.338, blue below 0; as
    // sRGB bytes 172, 157 and 0. White stays white: each row of the two matrices adds
    // up to 1.
    folder.Write("red.ppm", Ppm(40, 2, [](int x) {
                     return x < 20 ? Rgb8{255, 0, 0} : Rgb8{255, 255, 255};
                 }));
    folder.Write("flat.pgm", Pgm(40, 2, [](int) { return 0; }));
    const ToolRun run =
        Pair({"--kind=anaglyph", "--anaglyph=dubois", "red.ppm", "flat.pgm", "d.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    const image::RgbImage picture = image::ReadRgbImage("d.png");
    const Rgb8 red = picture.At(5, 0), white = picture.At(30, 0);
    EXPECT_NEAR(red.r, 172, 1);
    EXPECT_NEAR(red.g, 157, 1);
    EXPECT_EQ(red.b, 0);
    EXPECT_NEAR(white.r, 255, 1);
    EXPECT_NEAR(white.g, 255, 1);
    EXPECT_NEAR(white.b, 255, 1);
}

TEST(MolvexPair, WiggleGoesFromTheLeftEyeToTheRightAndBack) {
    const test::TempFolder folder;
    WriteSquareOnWall(folder);
    // Three frames: the left eye, the picture itself (the square where it is drawn),
    // the right eye; then back through the middle.
    const ToolRun run =
        Pair({"--kind=wiggle", "--frames=3", "--fps=4", "picture.ppm", "depth.pgm", "w.gif"});
    ASSERT_EQ(run.status, 0) << run.err;
    const test::Gif gif = test::DecodeGif("w.gif");
    ASSERT_EQ(gif.frames.size(), 4u);
    EXPECT_TRUE(gif.loopsForever);
    EXPECT_EQ(gif.delays, (std::vector<int>{25, 25, 25, 25}));
    const int firsts[] = {kLeftFirst, kSquareFirst, kRightFirst, kSquareFirst};
    for (size_t n = 0; n < gif.frames.size(); ++n) {
        SCOPED_TRACE(n);
        const test::Frame& frame = gif.frames[n];
        for (int x = 0; x < kWidth; ++x) {
            const bool near = x >= firsts[n] && x < firsts[n] + (kSquareEnd - kSquareFirst);
            EXPECT_EQ(gif.palette.at(frame.At(x, 1)), near ? kNear : kFar) << x;
        }
    }
}

TEST(MolvexPair, ADepthSourceIsDrawnAtThePicturesSize) {
    const test::TempFolder folder;
    // Red runs up by one every two columns, so where a view takes a pixel from says
    // how far it moved. A capital I fills the height of a 400x300 picture with a
    // stroke far wider than its bevel: its middle stands at z = 1 and moves by 12.8 px
    // each way, so the left view's column 200 shows column 187.2's red, 93.6, and the
    // right view's column 212.8's, 106.4; unmoved it would be 100.
    folder.Write("ramp.ppm", Ppm(400, 300, [](int x) {
                     return Rgb8{static_cast<uint8_t>(x / 2), 0, 0};
                 }));
    const ToolRun run = Pair({"ramp.ppm", "text:I", "p.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    const image::RgbImage picture = image::ReadRgbImage("p.png");
    ASSERT_EQ(picture.Width(), 800);
    EXPECT_NEAR(picture.At(200, 150).r, 93.6, 1);
    EXPECT_NEAR(picture.At(400 + 200, 150).r, 106.4, 1);
    // The background stays where it is.
    EXPECT_EQ(picture.At(10, 150).r, 5);
    EXPECT_EQ(picture.At(400 + 10, 150).r, 5);

    const ToolRun sized = Pair({"--size=400x300", "ramp.ppm", "text:I", "q.png"});
    EXPECT_EQ(sized.status, 2) << sized.err;
}

TEST(MolvexPair, Refusals) {
    const test::TempFolder folder;
    WriteSquareOnWall(folder);
    folder.Write("small.pgm", Pgm(50, 3, [](int) { return 0; }));
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string err;  // the whole of it when the status is 1
    };
    const Case cases[] = {
        {{"picture.ppm", "small.pgm", "o.png"},
         1,
         "molvex-pair: picture.ppm is 100x3 but small.pgm is 50x3: they must be the same "
         "size\n"},
        {{"missing.ppm", "depth.pgm", "o.png"}, 1, ""},
        {{"picture.ppm", "depth.pgm", "o.gif"}, 2, ""},
        {{"--kind=wiggle", "picture.ppm", "depth.pgm", "o.png"}, 2, ""},
        {{"--kind=sideways", "picture.ppm", "depth.pgm", "o.png"}, 2, ""},
        {{"--anaglyph=dubois", "picture.ppm", "depth.pgm", "o.png"}, 2, ""},
        {{"--kind=wiggle", "--frames=9", "picture.ppm", "depth.pgm", "o.gif"}, 2, ""},
        {{"--frames=3", "picture.ppm", "depth.pgm", "o.png"}, 2, ""},
        {{"--eye-separation=63mm", "picture.ppm", "depth.pgm", "o.png"}, 2, ""},
        {{"--repeat=0", "picture.ppm", "depth.pgm", "o.png"}, 2, ""},
        {{"picture.ppm", "depth.pgm"}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Joined(c.arguments));
        const ToolRun run = Pair(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("molvex-pair: ")) << run.err;
        if (c.status == 1) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            if (!c.err.empty()) {
                EXPECT_EQ(run.err, c.err);
            }
        }
        EXPECT_FALSE(folder.Exists("o.png"));
        EXPECT_FALSE(folder.Exists("o.gif"));
    }
}

}  // namespace
}  // namespace molvex
