/*
 * Copies a PNG into a grey image row by row, keeping the first of each pixel's three samples.
 */
#include "tests/grey_png.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/picture_reader.h"

namespace molvex::test {

image::GreyImage ReadGreyPng(const std::string& path) {
    image::PictureReader reader(path);
    const image::PictureInfo& info = reader.Info();
    EXPECT_EQ(info.kind, image::SampleKind::kGrey);
    EXPECT_EQ(info.bitsPerSample, 8);
    image::GreyImage grey(info.width, info.height);
    // Rows come as three 16-bit samples a pixel; dividing by 257 brings them back to 8 bits, 65535
    // to 255.
    std::vector<uint16_t> row(3 * static_cast<size_t>(info.width));
    for (int32_t y = 0; y < info.height; ++y) {
        reader.ReadRow(row.data());
        for (int32_t x = 0; x < info.width; ++x)
            grey.At(x, y) = static_cast<uint8_t>(row[3 * x] / 257);
    }
    return grey;
}

}  // namespace molvex::test
