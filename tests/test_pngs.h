#pragma once
// PNG fixtures written by the tests through libpng's writer: any colour type, bit
// depth and interlacing, from samples given one per channel.

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace molvex::test {

struct PngFixture {
    int width = 0, height = 0;
    int colourType = PNG_COLOR_TYPE_GRAY;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint16_t> samples;  // every channel of every pixel, top row first
    std::vector<png_color> palette;
};

std::vector<uint8_t> EncodePng(const PngFixture& fixture);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace molvex::test
