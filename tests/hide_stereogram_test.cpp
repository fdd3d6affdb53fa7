// The toolkit's hide as another program calls it: a depth map in memory, a pattern,
// settings, and the file's bytes in a memory sink.

#include "stereo/hide_stereogram.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "image/byte_sink.h"
#include "image/picture_reader.h"
#include "stereo/hide_figures.h"

namespace molvex::stereo {
namespace {

// A 4 x 2 pattern of indices 1..8.
HidePattern FourWidePattern() {
    HidePattern pattern;
    pattern.picture.indices = image::Image<uint8_t>(4, 2);
    for (uint8_t i = 0; i < 8; ++i) pattern.picture.indices.Pixels()[i] = i + 1;
    pattern.picture.palette.count = 9;
    for (int i = 0; i < 9; ++i) {
        pattern.picture.palette.colours[static_cast<size_t>(i)] = {static_cast<uint8_t>(20 * i), 0,
                                                                   0};
    }
    return pattern;
}

// A flat far plane repeats the pattern at the far separation, its width: written as
// an 8-bit bitmap, each row is the pattern's row tiled from the left edge.
TEST(HideStereogram, AFlatDepthMapTilesThePatternIntoTheSink) {
    const image::Image<float> flat(12, 2);
    DepthImageRows rows(flat);
    HideSettings settings;
    settings.keepForMeasuring = true;
    HiddenStereogram made(rows, FourWidePattern(), settings, "memory");
    std::vector<uint8_t> bytes;
    image::ByteSink sink = image::MemorySink(bytes);
    made.Write(sink, image::FileKind::kBitmap);
    sink.Flush();

    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    image::PictureReader reader(bytes, "memory");
    ASSERT_EQ(reader.Info().width, 12);
    ASSERT_EQ(reader.Info().height, 2);
    std::vector<uint16_t> rgb(3 * 12);
    std::vector<uint8_t> indices(12);
    for (int y = 0; y < 2; ++y) {
        reader.ReadRow(rgb.data(), indices.data());
        for (int x = 0; x < 12; ++x) {
            EXPECT_EQ(indices[static_cast<size_t>(x)], 1 + 4 * y + x % 4) << x << ", " << y;
        }
    }

    // s(1) = 2 R (1 - mu) / (2 - mu) = 8 (2/3) / (5/3) = 3.2 px; one level within the
    // 0.8 px between; a flat plane hides nothing from either eye.
    const HideFigures figures = MeasureHidden(made, 1);
    EXPECT_DOUBLE_EQ(figures.far, 4);
    EXPECT_NEAR(figures.near, 3.2, 1e-12);
    EXPECT_EQ(figures.levels, 1);
    EXPECT_EQ(figures.hiddenShare, 0.0);
    // The measurement took the picture's colours: it cannot be written again.
    EXPECT_THROW(made.Write(sink, image::FileKind::kBitmap), std::logic_error);
}

// What cannot be drawn or written is refused before any byte is written.
TEST(HideStereogram, RefusesWhatCannotBeDrawnOrWritten) {
    const image::Image<float> narrow(3, 2);
    DepthImageRows narrowRows(narrow);
    EXPECT_THROW(HiddenStereogram(narrowRows, FourWidePattern(), {}, "memory"),
                 std::invalid_argument);

    const image::Image<float> flat(12, 2);
    DepthImageRows rows(flat);
    HiddenStereogram made(rows, FourWidePattern(), {}, "memory");
    std::vector<uint8_t> bytes;
    image::ByteSink sink = image::MemorySink(bytes);
    EXPECT_THROW(made.Write(sink, image::FileKind::kJpeg), std::invalid_argument);
    sink.Flush();
    EXPECT_TRUE(bytes.empty());
}

}  // namespace
}  // namespace molvex::stereo
