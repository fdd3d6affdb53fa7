// A picture read again from its start, through the descriptor it was opened with,
// gives the rows it gave the first time, whatever its format and wherever the first
// reading stopped: an interlaced PNG read in bands, a WebP file decoded whole, a
// bitmap read by offset. The rows expected are the samples the fixture was made of.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/picture_reader.h"
#include "tests/test_jpeg_webp.h"
#include "tests/test_pngs.h"
#include "tests/test_support.h"

namespace molvex {
namespace {

constexpr int kWidth = 37;
constexpr int kHeight = 23;

// Grey samples no two rows share, as 8-bit RGB.
test::Samples8 Samples() {
    test::Samples8 picture{kWidth, kHeight, 3, {}};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto v = static_cast<uint8_t>((x * 5 + y * 11) % 256);
            picture.samples.insert(picture.samples.end(), {v, v, v});
        }
    }
    return picture;
}

std::vector<uint8_t> Interlaced() {
    test::PngFixture png = test::MakePng(kWidth, kHeight, PNG_COLOR_TYPE_RGB);
    png.interlaced = true;
    for (const uint8_t v : Samples().samples) png.samples.push_back(v);
    return test::EncodePng(png);
}

// Binary PPM: a header, then the samples.
std::vector<uint8_t> Ppm() {
    const std::string header =
        "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    std::vector<uint8_t> file(header.begin(), header.end());
    const std::vector<uint8_t> samples = Samples().samples;
    file.insert(file.end(), samples.begin(), samples.end());
    return file;
}

// Row y as the reader gives it: 8-bit samples scaled by 257.
std::vector<uint16_t> RowOf(const test::Samples8& picture, int y) {
    std::vector<uint16_t> row;
    for (int s = 0; s < 3 * kWidth; ++s) {
        row.push_back(static_cast<uint16_t>(picture.samples[3 * kWidth * y + s] * 257));
    }
    return row;
}

TEST(PictureRewind, EachFormatGivesItsRowsAgainFromTheTop) {
    const test::TempFolder folder;
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        size_t mostGatheredBytes;  // small: the interlaced PNG is gathered in bands
        test::Samples8 rows;       // as decoded
    };
    const std::vector<uint8_t> jpeg = test::EncodeJpeg(Samples(), 75);
    const std::vector<Case> cases = {
        {"plain.png", test::EncodePng8(Samples()), size_t{384} << 20, Samples()},
        {"interlaced.png", Interlaced(), size_t{3} * 2 * kWidth * 5, Samples()},
        {"lossless.webp", test::EncodeWebpLossless(Samples()), size_t{384} << 20, Samples()},
        {"picture.ppm", Ppm(), size_t{384} << 20, Samples()},
        // Lossy: its rows as libjpeg decodes them itself.
        {"picture.jpg", jpeg, size_t{384} << 20, test::DecodeJpeg(jpeg)},
    };
    for (const Case& c : cases) {
        folder.Write(c.name, c.bytes);
        for (const int firstRows : {0, 1, 9, kHeight}) {
            SCOPED_TRACE(c.name + " after " + std::to_string(firstRows) + " rows");
            image::ReadLimits limits;
            limits.mostGatheredBytes = c.mostGatheredBytes;
            image::PictureReader reader(c.name, limits);
            std::vector<uint16_t> row(3 * kWidth);
            for (int y = 0; y < firstRows; ++y) reader.ReadRow(row.data());
            reader.Rewind();
            ASSERT_EQ(reader.Info().width, kWidth);
            for (int y = 0; y < kHeight; ++y) {
                reader.ReadRow(row.data());
                ASSERT_EQ(row, RowOf(c.rows, y)) << "row " << y;
            }
        }
    }
}

}  // namespace
}  // namespace molvex
