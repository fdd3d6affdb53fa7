// The built-in scenes against depths worked out by hand from their geometry, and the
// numbered frame names.

#include "stereo/scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "base/font8x8.h"
#include "stereo/frames.h"

namespace molvex {
namespace {

using stereo::DrawScrollingText;
using stereo::DrawSphere;
using stereo::DrawTorus;

constexpr float kClose = 1e-4f;

// 161 x 121: half the smaller side is 60.5 px and row 60 passes through the centre,
// so column c lies at x = (c - 80) / 60.5 on the torus's middle line.
TEST(TorusScene, FaceOnAtTheStartWithTheHoleFar) {
    const image::Image<float> depth = DrawTorus(161, 121, 0.0);
    struct Case {
        int column;
        float expected;
    };
    // On the middle line the tube's cross-section is a circle of radius 0.25 about
    // x = 0.6: height sqrt(0.25^2 - (|x| - 0.6)^2), drawn as 0.5 + 0.5 height / 0.85.
    const Case cases[] = {
        {80, 0.0f},       // the centre: the hole shows the far plane
        {95, 0.0f},       // x = 0.248, still in the hole (inner rim 0.35)
        {116, 0.64703f},  // x = 0.59504: height 0.24995, almost the tube's top
        {44, 0.64703f},   // its mirror image
        {130, 0.56231f},  // x = 0.82645: height sqrt(0.0625 - 0.22645^2) = 0.10593
        {140, 0.0f},      // x = 0.992: outside the ring (outer rim 0.85)
        {0, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(depth.At(c.column, 60), c.expected, kClose) << "column " << c.column;
    }
}

TEST(TorusScene, TurnsAndComesBackSmoothly) {
    const image::Image<float> start = DrawTorus(96, 72, 0.0);
    const image::Image<float> quarter = DrawTorus(96, 72, 0.25);
    const image::Image<float> whole = DrawTorus(96, 72, 1.0);
    float farthest = 0;
    int changed = 0;
    std::set<float> levels;
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 96; ++x) {
            farthest = std::max(farthest, std::abs(start.At(x, y) - whole.At(x, y)));
            changed += start.At(x, y) != quarter.At(x, y);
            levels.insert(quarter.At(x, y));
        }
    }
    EXPECT_LT(farthest, kClose) << "a whole turn ends where it began";
    EXPECT_GT(changed, 96 * 72 / 10) << "a quarter turn moves the ring";
    EXPECT_GT(levels.size(), 256u) << "depth comes in more than 8-bit steps";
}

// 101 x 100: half the smaller side is 50 px, column 50 is the middle, and at phase 0
// the ball's centre, 0.05 + 0.4 above the bottom edge (y = -1), lies at y = -0.55:
// row 77, whose centre is (50 - 77.5) / 50 = -0.55.
TEST(SphereScene, RestsOnTheFloorThenBouncesUp) {
    const image::Image<float> resting = DrawSphere(101, 100, 0.0);
    EXPECT_FLOAT_EQ(resting.At(50, 77), 1.0f) << "the front point";
    // 10 px (0.2) to the side: 0.3 + 0.7 sqrt(1 - 0.2^2 / 0.4^2) = 0.90622.
    EXPECT_NEAR(resting.At(60, 77), 0.90622f, kClose);
    EXPECT_NEAR(resting.At(40, 77), 0.90622f, kClose);
    EXPECT_EQ(resting.At(50, 10), 0.0f) << "the far plane above the ball";
    EXPECT_EQ(resting.At(0, 99), 0.0f);

    // Halfway through the loop the centre is 0.9 higher, at y = 0.35: row 32.
    const image::Image<float> highest = DrawSphere(101, 100, 0.5);
    EXPECT_FLOAT_EQ(highest.At(50, 32), 1.0f);
    EXPECT_EQ(highest.At(50, 77), 0.0f) << "the ball has left its resting place";
}

// 160 x 80: a font pixel is 0.5 x 80 / 8 = 5 px. "MOLVEX" is 48 font pixels, 240 px,
// wider than the picture, so it starts 0.0625 x 160 = 10 px from the left; it is
// centred vertically, from row 20. Font pixel (i, j) has its centre at column
// 12 + 5i, row 22 + 5j, where the relief is exactly 0.6 on ink and 0 off it.
TEST(TextScene, GlyphsStandOutOfTheFarPlane) {
    const image::Image<float> depth = DrawScrollingText(160, 80, "MOLVEX", 0.0);
    const Glyph8x8& m = GlyphFor('M');
    int inked = 0;
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
            const bool ink = (m[j] >> (7 - i)) & 1;
            inked += ink;
            EXPECT_FLOAT_EQ(depth.At(12 + 5 * i, 22 + 5 * j), ink ? 0.6f : 0.0f)
                << "font pixel " << i << "," << j;
        }
    }
    EXPECT_GT(inked, 10) << "the M is inked";
    for (int x = 0; x < 160; ++x) EXPECT_EQ(depth.At(x, 5), 0.0f) << "above the text";

    // Rounded edges: between ink and blank the relief passes through values between,
    // finer the larger the letters.
    const image::Image<float> large = DrawScrollingText(640, 320, "MOLVEX", 0.0);
    std::set<float> levels(large.Pixels().begin(), large.Pixels().end());
    EXPECT_GT(levels.size(), 40u);
}

// Over the loop the message moves left by its width plus the picture's, 400 px; a
// quarter of that is 100 px, 20 font pixels: the third glyph's fifth column and on
// now stand where the M began.
TEST(TextScene, ScrollsLeftOverTheLoop) {
    const image::Image<float> depth = DrawScrollingText(160, 80, "MOLVEX", 0.25);
    const Glyph8x8& l = GlyphFor('L');
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 4; ++i) {
            const bool ink = (l[j] >> (7 - (i + 4))) & 1;
            EXPECT_FLOAT_EQ(depth.At(12 + 5 * i, 22 + 5 * j), ink ? 0.6f : 0.0f)
                << "font pixel " << i << "," << j;
        }
    }
}

TEST(Scenes, FrameIsItsPhaseWhateverTheThreads) {
    for (const stereo::SceneKind kind :
         {stereo::SceneKind::kTorus, stereo::SceneKind::kSphere, stereo::SceneKind::kText}) {
        const stereo::Scene scene{kind, 120, 90, 8, "HI"};
        const image::Image<float> alone = stereo::DrawSceneFrame(scene, 3, 1);
        EXPECT_EQ(alone, stereo::DrawSceneFrame(scene, 3, 4));
        const image::Image<float> byPhase =
            kind == stereo::SceneKind::kTorus    ? DrawTorus(120, 90, 3 / 8.0)
            : kind == stereo::SceneKind::kSphere ? DrawSphere(120, 90, 3 / 8.0)
                                                 : DrawScrollingText(120, 90, "HI", 3 / 8.0);
        EXPECT_EQ(alone, byPhase);
    }
    EXPECT_EQ(stereo::SceneNamed("torus"), stereo::SceneKind::kTorus);
    EXPECT_EQ(stereo::SceneNamed("cube"), std::nullopt);
}

TEST(FrameNames, NumberedNamesExpand) {
    struct Case {
        const char* name;
        int number;
        const char* expected;
    };
    const Case cases[] = {
        {"frames/f%04d.png", 7, "frames/f0007.png"},
        {"f%04d.png", 12345, "f12345.png"},
        {"d%d.bmp", 42, "d42.bmp"},
        {"x%5d", 42, "x   42"},
        {"100%%/a%02d", 3, "100%/a03"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(stereo::IsNumberedName(c.name)) << c.name;
        EXPECT_EQ(stereo::NumberedNameProblem(c.name), std::nullopt) << c.name;
        EXPECT_EQ(stereo::NumberedName(c.name, c.number), c.expected);
    }
}

TEST(FrameNames, RefusesOtherConversions) {
    EXPECT_FALSE(stereo::IsNumberedName("plain.png"));
    EXPECT_FALSE(stereo::IsNumberedName("100%%.png"));
    for (const char* name : {"f%s.png", "f%d%d.png", "f%10d.png", "f%x.png", "f%"}) {
        EXPECT_TRUE(stereo::IsNumberedName(name)) << name;
        EXPECT_NE(stereo::NumberedNameProblem(name), std::nullopt) << name;
    }
}

TEST(FrameNames, FolderFramesCountFromZero) {
    EXPECT_EQ(stereo::FrameFileName(0, "png"), "f0000.png");
    EXPECT_EQ(stereo::FrameFileName(37, "bmp"), "f0037.bmp");
    EXPECT_EQ(stereo::FrameFileName(10000, "png"), "f10000.png");
}

}  // namespace
}  // namespace molvex
