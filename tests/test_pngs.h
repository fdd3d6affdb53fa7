#pragma once
// PNG fixtures written by the tests through libpng's writer: any colour type, bit
// depth and interlacing, from samples given one per channel; and PNG files read back
// through libpng's reader, as they are stored.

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

// A fixture of the size, colour type and bit depth, with the samples given.
PngFixture MakePng(int width, int height, int colourType = PNG_COLOR_TYPE_GRAY, int bitDepth = 8,
                   std::vector<uint16_t> samples = {});

// An 8-bit colour picture whose colours change along both axes: red with x, green
// with y, blue with both.
PngFixture ColourRamps(int width, int height);

std::vector<uint8_t> EncodePng(const PngFixture& fixture);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

struct DecodedPng {
    png_uint_32 width = 0, height = 0;
    int colourType = -1;
    int bitDepth = 0;
    std::vector<png_color> palette;
    bool hasResolution = false;
    png_uint_32 xPerMetre = 0, yPerMetre = 0;
    int unit = -1;
    std::vector<uint8_t> pixels;  // rows as stored, packed
};

// The file's header, palette, resolution and rows; a file libpng refuses is a test
// failure.
DecodedPng DecodePng(const std::string& path);

// The decoded rows one by one, each as stored.
std::vector<std::vector<uint8_t>> RowsOf(const DecodedPng& png);

}  // namespace molvex::test
