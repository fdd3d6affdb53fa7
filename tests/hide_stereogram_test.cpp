// The toolkit's hide as another program calls it: a depth map in memory, a pattern,
// settings, and the file's bytes in a memory sink.

#include "stereo/hide_stereogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "image/byte_sink.h"
#include "image/image_error.h"
#include "image/picture_reader.h"
#include "stereo/hide_figures.h"
#include "tests/test_support.h"
#include "tests/tool_runs.h"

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

// A 64 x 16 pattern of indices from a fixed scramble, its palette all 256 greys.
HidePattern ScrambledPattern() {
    HidePattern pattern;
    pattern.picture.indices = image::Image<uint8_t>(64, 16);
    uint32_t state = 12345;
    for (uint8_t& index : pattern.picture.indices.Pixels()) {
        state = state * 1103515245 + 12345;
        index = static_cast<uint8_t>(state >> 24);
    }
    pattern.picture.palette.count = 256;
    for (int i = 0; i < 256; ++i) {
        const auto grey = static_cast<uint8_t>(i);
        pattern.picture.palette.colours[static_cast<size_t>(i)] = {grey, grey, grey};
    }
    return pattern;
}

// Rows of a depth map that fail from row failAt on.
class FailingRows : public DepthImageRows {
  public:
    FailingRows(const image::Image<float>& depth, int32_t failAt)
        : DepthImageRows(depth), failAt_(failAt) {}
    void Read(float* z) override {
        if (read_++ == failAt_) throw image::ImageError("depth: cannot read a row");
        DepthImageRows::Read(z);
    }

  private:
    int32_t failAt_;
    int32_t read_ = 0;
};

// A file whose rows are written while later ones are made holds the very bytes of
// one written after the whole picture was made, as a PNG file and as a bitmap, on
// every count of threads; the bitmap's rows padded (an odd width) and written in
// several blocks (a megabyte is some 500 rows of these).
TEST(HideStereogram, AFileWrittenAsItIsMadeIsTheOneWrittenAfter) {
    const test::TempFolder folder;
    image::Image<float> depth(2001, 1300);
    for (int32_t y = 0; y < depth.Height(); ++y) {
        for (int32_t x = 0; x < depth.Width(); ++x) {
            depth.At(x, y) =
                static_cast<float>(0.5 + 0.5 * std::sin(x / 37.0) * std::cos(y / 23.0));
        }
    }
    for (const image::FileKind format : {image::FileKind::kBitmap, image::FileKind::kPng}) {
        for (const int threads : {1, 2, 5, 0}) {
            SCOPED_TRACE(testing::Message()
                         << "threads " << threads << ", PNG " << (format == image::FileKind::kPng));
            HideSettings settings;
            settings.threads = threads;
            settings.dpi = 72;
            DepthImageRows rows(depth);
            HiddenStereogram after(rows, ScrambledPattern(), settings, "memory");
            std::vector<uint8_t> expected;
            image::ByteSink sink = image::MemorySink(expected);
            after.Write(sink, format);
            sink.Flush();

            const auto made =
                HiddenStereogram::MadeAndWritten(std::make_unique<DepthImageRows>(depth),
                                                 ScrambledPattern(), settings, "out", format);
            EXPECT_EQ(folder.Read("out"), expected);
            EXPECT_EQ(made->Stats().pixels, after.Stats().pixels);
            // The picture stays whole in memory, to be written again.
            std::vector<uint8_t> again;
            image::ByteSink againSink = image::MemorySink(again);
            made->Write(againSink, format);
            againSink.Flush();
            EXPECT_EQ(again, expected);
        }
    }
}

// A depth map that fails part way leaves the old file as it was, and nothing beside it.
TEST(HideStereogram, AFileWrittenAsItIsMadeFailsWhole) {
    const test::TempFolder folder;
    folder.Write("out", std::string_view("old"));
    const image::Image<float> depth(1500, 1200, 0.5f);
    for (const image::FileKind format : {image::FileKind::kBitmap, image::FileKind::kPng}) {
        for (const int32_t failAt : {0, 700, 1199}) {
            SCOPED_TRACE(testing::Message()
                         << "row " << failAt << ", PNG " << (format == image::FileKind::kPng));
            HideSettings settings;
            settings.threads = 4;
            EXPECT_THROW(
                HiddenStereogram::MadeAndWritten(std::make_unique<FailingRows>(depth, failAt),
                                                 ScrambledPattern(), settings, "out", format),
                image::ImageError);
            EXPECT_EQ(test::Entries(folder.Path()), std::vector<std::string>{"out"});
            EXPECT_EQ(folder.Read("out"), (std::vector<uint8_t>{'o', 'l', 'd'}));
        }
    }
}

}  // namespace
}  // namespace molvex::stereo
