// The built-in scenes against depths worked out by hand from their geometry, and the
// numbered frame names.

#include "stereo/scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "depth/model_depth.h"
#include "stereo/frames.h"
#include "tests/depth_test_support.h"
#include "tests/test_models.h"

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

// The message's ink is half the picture's height, centred: in 320 x 160 a capital I
// fills rows 40 to 120, as wide as its aspect makes it, and fits, so it is centred
// at phase 0. Its middle stands flat at the relief; above and below it, and beside
// it, lies the far plane.
TEST(TextScene, GlyphsStandOutOfTheFarPlane) {
    const depth::Box box = test::GlyphBox(test::kDejaVuSansBold, U'I');
    const double width = 80 * box.Width() / box.Height();
    const image::Image<float> depth =
        DrawScrollingText(320, 160, "I", 0.0, 1, test::kDejaVuSansBold);
    EXPECT_FLOAT_EQ(depth.At(160, 80), 0.6f);
    EXPECT_FLOAT_EQ(depth.At(160, 45), 0.6f);
    for (int x = 0; x < 320; ++x) {
        EXPECT_EQ(depth.At(x, 38), 0.0f) << "above the letter";
        EXPECT_EQ(depth.At(x, 121), 0.0f) << "below the letter";
        const bool beside = x + 1 < 160 - width / 2 || x > 160 + width / 2;
        if (beside) {
            EXPECT_EQ(depth.At(x, 80), 0.0f) << x;
        }
    }
    // Rounded edges: between the far plane and the top the relief passes through
    // values between, finer the larger the letters.
    const image::Image<float> large = DrawScrollingText(640, 320, "MOLVEX", 0.0);
    std::set<float> levels(large.Pixels().begin(), large.Pixels().end());
    EXPECT_GT(levels.size(), 40u);
}

// Over the loop the message moves left by its width plus the picture's: a quarter of
// the way the I's middle has moved (width + 320) / 4 to the left of the centre,
// and the last frame leads back into the first.
TEST(TextScene, ScrollsLeftOverTheLoop) {
    const depth::Box box = test::GlyphBox(test::kDejaVuSansBold, U'I');
    const double width = 80 * box.Width() / box.Height();
    const auto middle = [](const image::Image<float>& depth) {
        double mass = 0, moment = 0;
        for (int x = 0; x < depth.Width(); ++x) {
            mass += depth.At(x, 80);
            moment += depth.At(x, 80) * (x + 0.5);
        }
        return moment / mass;
    };
    const auto at = [](double phase) {
        return DrawScrollingText(320, 160, "I", phase, 1, test::kDejaVuSansBold);
    };
    EXPECT_NEAR(middle(at(0)), 160, 0.05);
    EXPECT_NEAR(middle(at(0.25)), 160 - (width + 320) / 4, 0.05);
    const image::Image<float> start = at(0), end = at(1 - 1e-9);
    for (size_t i = 0; i < start.Pixels().size(); ++i) {
        ASSERT_NEAR(start.Pixels()[i], end.Pixels()[i], 1e-3) << i;
    }
}

// A cube turned on the spot: the placement is that of the cylinder it sweeps, radius
// sqrt 2, so in 160 x 120 (margin 6 px, room 148 x 108) the scale is 148 / (2 sqrt 2)
// and nearness from -sqrt 2 to sqrt 2 maps to 0.2..1. Face on, its front at z = 1
// stands at 0.2 + 0.8 (1 + sqrt 2) / (2 sqrt 2); an eighth of a turn on, its edge at
// sqrt 2 is nearest, at 1.
TEST(ModelScene, TurnsTheModelRoundItsVerticalAxis) {
    stereo::Scene scene{stereo::SceneKind::kModel, 160, 120, 8, "", "", {}};
    scene.model = std::make_shared<depth::Mesh>(test::Cube());
    const double scale = 148 / (2 * std::sqrt(2.0));
    const image::Image<float> faceOn = stereo::DrawSceneFrame(scene, 0);
    const double front = 0.2 + 0.8 * (1 + std::sqrt(2.0)) / (2 * std::sqrt(2.0));
    EXPECT_NEAR(faceOn.At(80, 60), front, 1e-5);
    // The front face is a square of side 2 scale about the centre, the same on every
    // row, whichever band of rows the z-buffer drew it in; the sides are edge on.
    int wrong = 0;
    for (int32_t y = 0; y < faceOn.Height(); ++y) {
        for (int32_t x = 0; x < faceOn.Width(); ++x) {
            const bool inFace = std::abs(x + 0.5 - 80) <= scale && std::abs(y + 0.5 - 60) <= scale;
            if (std::abs(faceOn.At(x, y) - (inFace ? front : 0.0)) > 1e-5 && wrong++ == 0)
                ADD_FAILURE() << "face on, pixel " << x << "," << y << ": " << faceOn.At(x, y);
        }
    }
    const auto half = static_cast<int>(scale);
    EXPECT_GT(faceOn.At(80 + half - 1, 60), 0.0f);
    EXPECT_EQ(faceOn.At(80 + half + 1, 60), 0.0f);
    const image::Image<float> edgeOn = stereo::DrawSceneFrame(scene, 1);
    EXPECT_NEAR(edgeOn.At(80, 60), 1.0f, 0.8 * 0.5 / scale);
    EXPECT_GT(edgeOn.At(80 + static_cast<int>(std::sqrt(2.0) * scale) - 1, 60), 0.0f);
    EXPECT_EQ(stereo::DrawSceneFrame(scene, 2), stereo::DrawSceneFrame(scene, 6))
        << "a quarter turn and three quarters show the cube alike";
}

TEST(Scenes, FrameIsItsPhaseWhateverTheThreads) {
    const auto cube = std::make_shared<depth::Mesh>(test::Cube());
    for (const stereo::SceneKind kind : {stereo::SceneKind::kTorus, stereo::SceneKind::kSphere,
                                         stereo::SceneKind::kText, stereo::SceneKind::kModel}) {
        const stereo::Scene scene{kind, 120, 90, 8, "HI", "", cube};
        const image::Image<float> alone = stereo::DrawSceneFrame(scene, 3, 1);
        EXPECT_EQ(alone, stereo::DrawSceneFrame(scene, 3, 4));
        const image::Image<float> byPhase =
            kind == stereo::SceneKind::kTorus    ? DrawTorus(120, 90, 3 / 8.0)
            : kind == stereo::SceneKind::kSphere ? DrawSphere(120, 90, 3 / 8.0)
            : kind == stereo::SceneKind::kText   ? DrawScrollingText(120, 90, "HI", 3 / 8.0)
                                                 : depth::DrawTurnedModel(*cube, 135, 120, 90);
        EXPECT_EQ(alone, byPhase);
        // The rows the synthesis reads, drawn as read or whole, are the same depths.
        const std::unique_ptr<stereo::DepthRows> rows = stereo::SceneFrameRows(scene, 3, 2);
        image::Image<float> read(rows->Width(), rows->Height());
        for (int32_t y = 0; y < read.Height(); ++y) rows->Read(read.Row(y));
        EXPECT_EQ(read, alone);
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
