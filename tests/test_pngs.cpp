#include "tests/test_pngs.h"

#include <cstdio>
#include <stdexcept>

namespace molvex::test {

namespace {

extern "C" void AppendBytes(png_structp png, png_bytep data, size_t count) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + count);
}

extern "C" void FlushNothing(png_structp) {}

bool WriteRows(const PngFixture* fixture, png_bytep* rows, std::vector<uint8_t>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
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
    if (fixture->bitDepth < 8) png_set_packing(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const PngFixture& fixture) {
    const size_t pixels = static_cast<size_t>(fixture.width) * fixture.height;
    const size_t channels = fixture.samples.size() / pixels;
    const size_t sampleBytes = fixture.bitDepth == 16 ? 2 : 1;
    const size_t rowBytes = fixture.width * channels * sampleBytes;
    std::vector<uint8_t> bytes(rowBytes * fixture.height);
    for (size_t i = 0; i < fixture.samples.size(); ++i) {
        if (sampleBytes == 2) {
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

}  // namespace molvex::test
