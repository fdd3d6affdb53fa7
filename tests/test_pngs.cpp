/*
 * Writes PNG fixtures to memory through libpng and reads PNG files back without converting their
 * pixels. EncodePng lays the samples out as bytes and hands row pointers to WriteRows, while
 * DecodePng opens the file and lets DecodeRows fill the result. libpng reports errors by a long
 * jump, so the vectors and the file handle belong to the outer functions, and the inner ones deal
 * in pointers and return false on an error. The outer functions turn that into an exception when
 * writing and a test failure when reading.
 */
#include "tests/test_pngs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace molvex::test {

namespace {

// libpng calls this repeatedly as it produces output, so each piece is appended to the vector
// registered in png_set_write_fn.
extern "C" void AppendBytes(png_structp png, png_bytep data, size_t count) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + count);
}

// A null flush function would make libpng fall back on its own, which takes the io pointer for a
// FILE; here it is a vector.
extern "C" void FlushNothing(png_structp) {}

bool WriteRows(const PngFixture* fixture, png_bytep* rows, std::vector<uint8_t>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Errors raised by the calls below land here. png and info are set before this point and not
    // changed after it, so their values still hold after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendBytes, FlushNothing);
    png_set_IHDR(png, info, fixture->width, fixture->height, fixture->bitDepth, fixture->colourType,
                 fixture->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!fixture->palette.empty()) {
        png_set_PLTE(png, info, fixture->palette.data(), static_cast<int>(fixture->palette.size()));
    }
    png_write_info(png, info);
    // EncodePng supplies one byte per sample at depths below 8, and this makes libpng pack them:
    // ten 1-bit pixels go from 10 bytes to 2.
    if (fixture->bitDepth < 8) png_set_packing(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// No C++ object lives in this frame, so libpng's long jump skips none.
bool DecodeRows(std::FILE* file, DecodedPng* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->colourType = png_get_color_type(png, info);
    out->bitDepth = png_get_bit_depth(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    // The colours belong to info, so they are copied before it is destroyed.
    if (png_get_PLTE(png, info, &colours, &count)) out->palette.assign(colours, colours + count);
    // Without a pHYs chunk the call returns 0 and the resolution fields keep their defaults.
    out->hasResolution = png_get_pHYs(png, info, &out->xPerMetre, &out->yPerMetre, &out->unit) != 0;
    // No transformations are requested, so this is the packed row size: 2 bytes for ten 1-bit
    // pixels.
    const size_t rowBytes = png_get_rowbytes(png, info);
    out->pixels.resize(rowBytes * out->height);
    for (png_uint_32 y = 0; y < out->height; ++y) {
        png_read_row(png, out->pixels.data() + y * rowBytes, nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

PngFixture MakePng(int width, int height, int colourType, int bitDepth,
                   std::vector<uint16_t> samples) {
    PngFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.colourType = colourType;
    fixture.bitDepth = bitDepth;
    fixture.samples = std::move(samples);
    return fixture;
}

PngFixture ColourRamps(int width, int height) {
    PngFixture picture = MakePng(width, height, PNG_COLOR_TYPE_RGB);
    picture.samples.clear();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // At x = 100, y = 50 this gives red 100, green 100 and blue (500 + 150) mod 256 = 138.
            picture.samples.insert(
                picture.samples.end(),
                {static_cast<uint16_t>(x % 256), static_cast<uint16_t>(y * 2 % 256),
                 static_cast<uint16_t>((x * 5 + y * 3) % 256)});
        }
    }
    return picture;
}

std::vector<uint8_t> EncodePng(const PngFixture& fixture) {
    const size_t pixels = static_cast<size_t>(fixture.width) * fixture.height;
    // The channel count is inferred rather than stated: 24 samples for 4 x 2 pixels make 3. The
    // picture must therefore have at least one pixel, and the samples must fit the colour type.
    const size_t channels = fixture.samples.size() / pixels;
    const size_t sampleBytes = fixture.bitDepth == 16 ? 2 : 1;
    const size_t rowBytes = fixture.width * channels * sampleBytes;
    std::vector<uint8_t> bytes(rowBytes * fixture.height);
    for (size_t i = 0; i < fixture.samples.size(); ++i) {
        if (sampleBytes == 2) {
            // PNG stores 16-bit samples high byte first: 0x1234 becomes 12 34.
            bytes[2 * i] = static_cast<uint8_t>(fixture.samples[i] >> 8);
            bytes[2 * i + 1] = static_cast<uint8_t>(fixture.samples[i]);
        } else {
            bytes[i] = static_cast<uint8_t>(fixture.samples[i]);
        }
    }
    std::vector<png_bytep> rows;
    for (int y = 0; y < fixture.height; ++y) rows.push_back(bytes.data() + rowBytes * y);
    std::vector<uint8_t> out;
    if (!WriteRows(&fixture, rows.data(), &out)) throw std::runtime_error("libpng cannot write");
    return out;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

DecodedPng DecodePng(const std::string& path) {
    DecodedPng decoded;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr) << path;
    // EXPECT records the failure but carries on, so the null case needs its own return; the caller
    // then gets an empty picture with colour type -1.
    if (!file) return decoded;
    EXPECT_TRUE(DecodeRows(file, &decoded)) << path << " is no PNG libpng reads";
    std::fclose(file);
    return decoded;
}

std::vector<std::vector<uint8_t>> RowsOf(const DecodedPng& png) {
    std::vector<std::vector<uint8_t>> rows;
    if (png.height == 0) return rows;
    // Recovers the stored row size from the total, which is why a height of 0 has to leave
    // earlier.
    const size_t rowBytes = png.pixels.size() / png.height;
    for (size_t y = 0; y < png.height; ++y) {
        const auto start = png.pixels.begin() + static_cast<std::ptrdiff_t>(y * rowBytes);
        rows.emplace_back(start, start + static_cast<std::ptrdiff_t>(rowBytes));
    }
    return rows;
}

}  // namespace molvex::test
