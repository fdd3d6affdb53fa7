// molvex-hide and molvex-animate take text and models in place of depth files: the
// stereogram made from text:HELLO decodes as letters nearer than the background.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/picture_reader.h"
#include "tests/depth_test_support.h"
#include "tests/test_models.h"
#include "tests/test_pngs.h"
#include "tests/test_support.h"
#include "tests/tool_runs.h"

namespace molvex {
namespace {

using test::RunBuilt;
using test::ToolRun;

// The decoded grey, 0..1, of a picture molvex-decode wrote.
image::Image<float> DecodedGrey(const std::string& path) {
    image::PictureReader reader(path);
    const image::PictureInfo& info = reader.Info();
    image::Image<float> grey(info.width, info.height);
    // Three samples per pixel; in a grey picture they are equal, so the first of each three is
    // enough.
    std::vector<uint16_t> row(3 * static_cast<size_t>(info.width));
    for (int32_t y = 0; y < info.height; ++y) {
        // ReadRow takes no row number, so it must be called once for each y, from the top down.
        reader.ReadRow(row.data());
        for (int32_t x = 0; x < info.width; ++x) grey.At(x, y) = row[3 * x] / 65535.0f;
    }
    return grey;
}

// The hidden picture goes through molvex-decode, while molvex-depth draws the same text directly;
// that drawing then serves as the mask telling which decoded pixels belong to letters.
TEST(DepthSources, HiddenTextDecodesAsLettersNearerThanTheBackground) {
    const test::TempFolder folder;
    ToolRun run =
        RunBuilt("molvex-hide", {"--report", "text:HELLO", "dots:8", "--seed=3", "hidden.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    // For a picture 1280 px wide, 128 px is a tenth of the width and 102.4 px is 0.8 of that.
    EXPECT_NE(run.err.find("hidden.png: far separation 128.0 px, near 102.4 px\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("% of pixels decode within 1 px"), std::string::npos) << run.err;
    run = RunBuilt("molvex-decode", {"hidden.png", "decoded.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    run = RunBuilt("molvex-depth", {"text:HELLO", "letters.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    const image::Image<float> letters = test::ReadDepthPng("letters.png");
    const image::Image<float> decoded = DecodedGrey("decoded.png");
    // The loops below index up to column 1279, so a decoded picture of another size must stop the
    // test here.
    ASSERT_EQ(decoded.Width(), 1280);
    ASSERT_EQ(decoded.Height(), 720);
    // Away from the first repeat on the left, which no partner to its left can match.
    double inside = 0, outside = 0;
    int inCount = 0, outCount = 0;
    for (int32_t y = 0; y < 360; ++y) {
        // Starting at 160 leaves 32 px to spare beyond the far separation of 128 px.
        for (int32_t x = 160; x < 1280; ++x) {
            // Only depths of exactly 1 or 0 are counted; a pixel with a depth in between, as on a
            // softened edge, falls in neither mean.
            if (letters.At(x, y) == 1.0f) {
                inside += decoded.At(x, y);
                ++inCount;
            } else if (letters.At(x, y) == 0.0f) {
                outside += decoded.At(x, y);
                ++outCount;
            }
        }
    }
    // Too few letter pixels would make the mean say little, and none would make it 0 / 0.
    ASSERT_GT(inCount, 5000);
    // White is near, so ideal means would be 1 for the letters and 0 for the background; the 0.2
    // on either side leaves room for pixels matched wrongly.
    EXPECT_GT(inside / inCount, 0.8);
    EXPECT_LT(outside / outCount, 0.2);
}

// The dynamic loader's own account of the libraries a run loads (LD_DEBUG=files)
// tells whether it loaded assimp: only a run that reads a model may.
TEST(DepthSources, OnlyARunThatReadsAModelLoadsTheModelReader) {
    const test::TempFolder folder;
    folder.Write("cube.stl", test::BinaryStl(test::Cube()));
    folder.Write("p.bmp", test::SimpleBitmap(256, 64));
    folder.Write("grey.PNG",
                 test::EncodePng(test::MakePng(256, 64, PNG_COLOR_TYPE_GRAY, 16,
                                               std::vector<uint16_t>(256 * 64, 30000))));
    struct Case {
        std::vector<std::string> arguments;
        bool loads;
    };
    // One model run against three without: drawn text, a bitmap serving as both depth and pattern,
    // and a grey PNG with its extension in capitals.
    const Case cases[] = {
        {{"--size=160x120", "cube.stl", "dots:4", "model.png"}, true},
        {{"--size=160x120", "text:HI", "dots:4", "text.png"}, false},
        {{"p.bmp", "p.bmp", "classic.png"}, false},
        {{"grey.PNG", "dots:4", "grey.bmp"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Joined(c.arguments));
        // The loader writes its account to standard error, so run.err holds it together with the
        // tool's own messages.
        const ToolRun run =
            test::RunCommand("LD_DEBUG=files " + test::ToolCommand("molvex-hide", c.arguments));
        ASSERT_EQ(run.status, 0) << run.err;
        // Checked both ways: the model run must load the library and the others must not. Linking
        // assimp directly into the tool would load it at every start and fail the last three
        // cases.
        EXPECT_EQ(run.err.find("file=libassimp") != std::string::npos, c.loads);
    }
}

TEST(DepthSources, ModelsAreDrawnAtTheSizeAsked) {
    const test::TempFolder folder;
    folder.Write("cube.stl", test::BinaryStl(test::Cube()));
    const ToolRun hide = RunBuilt("molvex-hide", {"--size=320x240", "cube.stl", "dots:4", "c.png"});
    ASSERT_EQ(hide.status, 0) << hide.err;
    const image::PictureReader picture("c.png");
    EXPECT_EQ(picture.Info().width, 320);
    EXPECT_EQ(picture.Info().height, 240);

    folder.Write("p.bmp", test::SimpleBitmap(64, 64));
    // Text gives no depth file for the classic method to work from, so asking for that method by
    // name must end in an error, not a silent change of method.
    const ToolRun classic =
        RunBuilt("molvex-hide", {"--method=classic", "text:HI", "p.bmp", "t.png"});
    EXPECT_EQ(classic.status, 1);
    EXPECT_EQ(
        classic.err,
        "molvex-hide: text:HI: depth drawn from text or a model takes the constrained method\n");
    // A face that is not installed must be refused by name; drawing with a substitute would return
    // status 0 and fail here.
    const ToolRun font =
        RunBuilt("molvex-hide", {"--font=No Such Face", "text:HI", "dots:4", "t.png"});
    EXPECT_EQ(font.status, 1);
    EXPECT_EQ(font.err, "molvex-hide: font 'No Such Face' is not installed\n");

    const ToolRun turn = RunBuilt(
        "molvex-animate",
        {"--scene=model", "--model=cube.stl", "--count=3", "--size=160x120", "dots:2", "frames/"});
    ASSERT_EQ(turn.status, 0) << turn.err;
    // Frames are numbered from 0 with four digits, so a count of 3 ends at f0002. Comparing the
    // whole folder listing also catches stray files.
    EXPECT_EQ(test::Entries("frames"),
              (std::vector<std::string>{"f0000.png", "f0001.png", "f0002.png"}));
    // Here the pattern comes before the depths, the reverse of molvex-hide. Text and a model
    // become frames of one GIF, both drawn at the size given; only the exit status is checked.
    const ToolRun frames =
        RunBuilt("molvex-animate", {"--size=160x120", "dots:2", "text:A", "cube.stl", "two.gif"});
    EXPECT_EQ(frames.status, 0) << frames.err;
}

}  // namespace
}  // namespace molvex
