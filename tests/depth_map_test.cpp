/*
 * Writes small PNG fixtures to the test temp folder, opens them through OpenDepthMap and compares
 * the depths that Read gives with values worked out by hand. A table covers grey, colour and
 * palette pictures, with white or black as the near end; the other tests check that neighbouring
 * 16-bit samples stay distinct and that refusals arrive as ImageError. The fixtures are one row
 * high, so a single Read fetches a whole picture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_error.h"
#include "stereo/depth_rows.h"
#include "tests/test_pngs.h"

namespace molvex::stereo {
namespace {

struct DepthMapCase {
    std::string name;
    test::PngFixture png;
    NearEnd near;
    std::vector<double> depths;  // worked by hand from the samples
};

png_color Grey(uint8_t v) {
    return {v, v, v};
}

std::vector<DepthMapCase> Cases() {
    // Index 51 gives 51 / 255 = 0.2. Were the colours read instead, white at 51 and black at 0
    // would give 1 and 0.
    std::vector<png_color> palette(52, Grey(0));
    palette[51] = Grey(255);  // the index, not its colour, is the depth
    return {
        {"grey16",
         {4, 1, PNG_COLOR_TYPE_GRAY, 16, false, {0, 1, 32768, 65535}, {}},
         NearEnd::kWhite,
         {0, 1 / 65535.0, 32768 / 65535.0, 1}},
        {"grey8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {51, 255}, {}}, NearEnd::kWhite, {0.2, 1}},
        {"grey8 near black",
         {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {51, 255}, {}},
         NearEnd::kBlack,
         {0.8, 0}},
        // 0.299 x 200 + 0.587 x 10 + 0.114 x 90 = 75.93 of 255
        {"rgb8",
         {1, 1, PNG_COLOR_TYPE_RGB, 8, false, {200, 10, 90}, {}},
         NearEnd::kWhite,
         {75.93 / 255}},
        {"rgb16",
         {2, 1, PNG_COLOR_TYPE_RGB, 16, false, {65535, 0, 0, 0, 0, 65535}, {}},
         NearEnd::kWhite,
         {0.299, 0.114}},
        {"palette",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {51, 0}, palette},
         NearEnd::kWhite,
         {0.2, 0}},
    };
}

TEST(OpenDepthMap, ReadsEachKindOfPictureAsDepthsZeroToOne) {
    for (const DepthMapCase& c : Cases()) {
        // The two grey8 cases share a name, so each case must write its file before opening it.
        const std::string path = testing::TempDir() + "depth_map_" + std::to_string(c.png.width) +
                                 "_" + std::to_string(c.png.colourType) + ".png";
        test::WriteFileBytes(path, test::EncodePng(c.png));
        const std::unique_ptr<DepthRows> rows = OpenDepthMap(path, c.near);
        ASSERT_EQ(rows->Width(), c.png.width) << c.name;
        ASSERT_EQ(rows->Height(), 1) << c.name;
        std::vector<float> z(static_cast<size_t>(c.png.width));
        rows->Read(z.data());
        for (size_t x = 0; x < z.size(); ++x) {
            EXPECT_NEAR(z[x], c.depths[x], 2e-7) << c.name;
            // The tolerance above would let a depth slightly over 1 or under 0 pass; the range
            // itself has no slack.
            EXPECT_TRUE(z[x] >= 0 && z[x] <= 1) << c.name << " " << z[x];
        }
    }
}

// One step of a 16-bit map is 1/65535, well above float's resolution near 0.5.
TEST(OpenDepthMap, KeepsEverySixteenBitStep) {
    // The samples run from 32640 to 32895, across the middle of the range; keeping only their high
    // bytes would leave two different values.
    std::vector<uint16_t> samples(256);
    for (size_t x = 0; x < samples.size(); ++x) samples[x] = static_cast<uint16_t>(32640 + x);
    const std::string path = testing::TempDir() + "depth_map_steps.png";
    test::WriteFileBytes(path,
                         test::EncodePng({256, 1, PNG_COLOR_TYPE_GRAY, 16, false, samples, {}}));
    const std::unique_ptr<DepthRows> rows = OpenDepthMap(path);
    std::vector<float> z(256);
    rows->Read(z.data());
    for (size_t x = 1; x < z.size(); ++x) EXPECT_LT(z[x - 1], z[x]);
}

TEST(OpenDepthMap, RefusesWhatCannotBeRead) {
    const std::string path = testing::TempDir() + "depth_map_missing.png";
    EXPECT_THROW(OpenDepthMap(path), image::ImageError);
    const std::string wide = testing::TempDir() + "depth_map_wide.png";
    test::WriteFileBytes(
        wide,
        test::EncodePng({40, 1, PNG_COLOR_TYPE_GRAY, 8, false, std::vector<uint16_t>(40), {}}));
    // Only the width, 40 against 32, breaks the limit, and the throw must come from opening,
    // before a row is read.
    EXPECT_THROW(OpenDepthMap(wide, NearEnd::kWhite, {32, 32}), image::ImageError);
}

}  // namespace
}  // namespace molvex::stereo
