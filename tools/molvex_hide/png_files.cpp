#include "tools/molvex_hide/png_files.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/molvex_hide/job_failure.h"
#include "tools/molvex_hide/luminance.h"

namespace molvex::cli {

namespace {

constexpr size_t kSignatureBytes = 8;

// libpng reports errors by a long jump. Each call that may fail runs in a wrapper of
// its own that holds nothing that needs destroying, so that jump lands there, and
// the wrapper says false; the message is kept for the report.
struct ErrorText {
    char text[200] = {};
};

extern "C" void OnPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
    std::snprintf(error->text, sizeof error->text, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

extern "C" void OnPngWarning(png_structp, png_const_charp) {}

bool SafeReadInfo(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    return true;
}

bool SafeUpdateInfo(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_update_info(png, info);
    return true;
}

bool SafeReadRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_row(png, row, nullptr);
    return true;
}

bool SafeTransform(png_structp png, void (*transform)(png_structp)) {
    if (setjmp(png_jmpbuf(png))) return false;
    transform(png);
    return true;
}

void AddFiller(png_structp png) {
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
}

bool SafeWriteHeader(png_structp png, png_infop info, FILE* file, png_uint_32 width,
                     png_uint_32 height, const png_color* palette, Resolution resolution) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 256);
    if (resolution.x > 0 && resolution.y > 0) {
        png_set_pHYs(png, info, static_cast<png_uint_32>(resolution.x),
                     static_cast<png_uint_32>(resolution.y), PNG_RESOLUTION_METER);
    }
    // Palette indices do not predict one another: filters only cost time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    return true;
}

bool SafeWriteRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_row(png, row);
    return true;
}

bool SafeWriteEnd(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    return true;
}

// Depths of one row of the transformed pixels: 1 to 4 channels of 8 or 16 bits.
void DepthsOfRow(const uint8_t* raw, int32_t width, int channels, bool wide, bool colour,
                 uint8_t* depths) {
    if (!wide && !colour && channels == 1) {  // grey or palette indices: depths as they stand
        std::copy_n(raw, width, depths);
        return;
    }
    const int sampleBytes = wide ? 2 : 1;
    const int pixelBytes = channels * sampleBytes;
    for (int32_t x = 0; x < width; ++x, raw += pixelBytes) {
        if (!wide) {
            depths[x] = colour ? DepthOfRgb8(raw[0], raw[1], raw[2]) : raw[0];
            continue;
        }
        const auto sample = [raw](int i) { return (uint32_t{raw[2 * i]} << 8) | raw[2 * i + 1]; };
        depths[x] =
            colour ? DepthOfRgb16(sample(0), sample(1), sample(2)) : DepthOfGrey16(sample(0));
    }
}

}  // namespace

struct PngReader::Libpng {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ErrorText error;
};

bool HasPngSignature(const uint8_t* bytes, size_t count) {
    return count >= kSignatureBytes && png_sig_cmp(bytes, 0, kSignatureBytes) == 0;
}

PngReader::PngReader(const std::string& path) : path_(path), png_(new Libpng) {
    try {
        Start();
    } catch (...) {
        Release();
        throw;
    }
}

void PngReader::Start() {
    file_ = std::fopen(path_.c_str(), "rb");
    if (!file_) Refuse(path_ + ": cannot open: " + std::strerror(errno));
    png_->png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &png_->error, OnPngError, OnPngWarning);
    if (png_->png) png_->info = png_create_info_struct(png_->png);
    if (!png_->info) Refuse(path_ + ": out of memory");
    png_init_io(png_->png, file_);
    if (!SafeReadInfo(png_->png, png_->info)) Fail();

    int interlace = 0;
    png_get_IHDR(png_->png, png_->info, &width_, &height_, &bitDepth_, &colourType_, &interlace,
                 nullptr, nullptr);
    interlaced_ = interlace != PNG_INTERLACE_NONE;
    if (width_ > static_cast<uint32_t>(kMaxWidth)) {
        Refuse(path_ + ": " + std::to_string(width_) +
               " pixels wide; only 1 to 4096 are supported");
    }
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    if (png_get_pHYs(png_->png, png_->info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER &&
        x <= INT32_MAX && y <= INT32_MAX) {
        resolution_ = Resolution{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    }
}

PngReader::~PngReader() {
    Release();
}

void PngReader::Release() {
    if (png_ && png_->png) {
        png_destroy_read_struct(&png_->png, png_->info ? &png_->info : nullptr, nullptr);
    }
    delete png_;
    png_ = nullptr;
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void PngReader::Fail() const {
    Refuse(path_ + ": not a readable PNG file: " + png_->error.text);
}

void PngReader::ReadRow(uint8_t* row) {
    if (!SafeReadRow(png_->png, row)) Fail();
}

void PngReader::ReadDepthRows(const std::function<void(int32_t, const uint8_t*)>& sink) {
    png_structp png = png_->png;
    // Palette indices are depths as they stand, one byte each; grey below 8 bits
    // is widened to 0..255; 16-bit samples are kept for the luminance.
    if (colourType_ == PNG_COLOR_TYPE_PALETTE && !SafeTransform(png, png_set_packing)) Fail();
    if (colourType_ == PNG_COLOR_TYPE_GRAY && bitDepth_ < 8 &&
        !SafeTransform(png, png_set_expand_gray_1_2_4_to_8)) {
        Fail();
    }
    if (!SafeUpdateInfo(png, png_->info)) Fail();
    const int channels = png_get_channels(png, png_->info);
    const bool wide = png_get_bit_depth(png, png_->info) == 16;
    const bool colour =
        (colourType_ & PNG_COLOR_MASK_COLOR) && colourType_ != PNG_COLOR_TYPE_PALETTE;
    const int32_t width = Width(), height = Height();
    std::vector<uint8_t> raw(png_get_rowbytes(png, png_->info));
    std::vector<uint8_t> depths(static_cast<size_t>(width));

    if (!interlaced_) {
        for (int32_t y = 0; y < height; ++y) {
            ReadRow(raw.data());
            DepthsOfRow(raw.data(), width, channels, wide, colour, depths.data());
            sink(y, depths.data());
        }
        return;
    }
    // The seven passes come one after another, each a reduced picture of its own;
    // their depths are put in place in one byte per pixel.
    std::vector<uint8_t> plane(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int pass = 0; pass < 7; ++pass) {
        const uint32_t passWidth = PNG_PASS_COLS(width_, pass);
        const uint32_t passRows = PNG_PASS_ROWS(height_, pass);
        if (passWidth == 0 || passRows == 0) continue;  // libpng skips empty passes too
        for (uint32_t row = 0; row < passRows; ++row) {
            ReadRow(raw.data());
            DepthsOfRow(raw.data(), static_cast<int32_t>(passWidth), channels, wide, colour,
                        depths.data());
            const size_t y = PNG_ROW_FROM_PASS_ROW(row, pass);
            for (uint32_t i = 0; i < passWidth; ++i) {
                plane[y * static_cast<size_t>(width) + PNG_COL_FROM_PASS_COL(i, pass)] = depths[i];
            }
        }
    }
    for (int32_t y = 0; y < height; ++y) sink(y, plane.data() + static_cast<size_t>(y) * width);
}

PatternPixels PngReader::ReadPattern() {
    png_structp png = png_->png;
    PatternPixels pixels;
    IndexedImage& image = pixels.indexed;
    image.width = Width();
    image.height = Height();
    image.resolution = resolution_;

    const bool palette = colourType_ == PNG_COLOR_TYPE_PALETTE;
    const bool colour = !palette && (colourType_ & PNG_COLOR_MASK_COLOR);
    bool ok = SafeTransform(png, png_set_packing) && SafeTransform(png, png_set_scale_16);
    if (!palette) {
        // A bitmap has no transparency: alpha is dropped, and colours get an opaque
        // alpha back for the colour reduction.
        ok = ok && SafeTransform(png, png_set_expand_gray_1_2_4_to_8) &&
             SafeTransform(png, png_set_strip_alpha);
        if (colour) ok = ok && SafeTransform(png, AddFiller);
    }
    ok = ok && png_set_interlace_handling(png) > 0 && SafeUpdateInfo(png, png_->info);
    if (!ok) Fail();

    const size_t rowBytes = png_get_rowbytes(png, png_->info);
    std::vector<uint8_t> all(rowBytes * height_);
    const int passes = interlaced_ ? 7 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (uint32_t y = 0; y < height_; ++y) ReadRow(all.data() + y * rowBytes);
    }

    if (colour) {
        pixels.needsReduction = true;
        pixels.rgba = std::move(all);
        return pixels;
    }
    image.indices = std::move(all);  // one byte per pixel: rowBytes is the width
    if (!palette) {
        image.palette = GreyPalette();
        return pixels;
    }
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(png, png_->info, &entries, &count)) {
        for (int i = 0; i < std::min(count, 256); ++i) {
            image.palette[static_cast<size_t>(i)] =
                PaletteEntry{entries[i].blue, entries[i].green, entries[i].red, 0};
        }
    }
    return pixels;
}

namespace {

// The open file and libpng's state of one write, let go however the write ends.
struct PngWrite {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ErrorText error;
    ~PngWrite() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file) std::fclose(file);
    }
    // Closes the file; false when what it buffered could not be written.
    bool Close() {
        std::FILE* closing = file;
        file = nullptr;
        return std::fclose(closing) == 0;
    }
};

}  // namespace

void WritePalettePng(const std::string& path, int32_t width, int32_t height,
                     const PaletteTable& palette, Resolution resolution,
                     const std::function<void(int32_t, uint8_t*)>& rowAt) {
    const std::string failure = path + ": cannot write: ";
    PngWrite write;
    write.file = std::fopen(path.c_str(), "wb");
    if (!write.file) Refuse(failure + std::strerror(errno));
    write.png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &write.error, OnPngError, OnPngWarning);
    if (write.png) write.info = png_create_info_struct(write.png);
    if (!write.info) Refuse(failure + "out of memory");

    png_color colours[256];
    for (size_t i = 0; i < 256; ++i) {
        colours[i] = png_color{palette[i].red, palette[i].green, palette[i].blue};
    }
    std::vector<uint8_t> row(static_cast<size_t>(width));
    bool ok = SafeWriteHeader(write.png, write.info, write.file, static_cast<png_uint_32>(width),
                              static_cast<png_uint_32>(height), colours, resolution);
    for (int32_t y = 0; ok && y < height; ++y) {
        rowAt(y, row.data());
        ok = SafeWriteRow(write.png, row.data());
    }
    ok = ok && SafeWriteEnd(write.png, write.info);
    if (!ok) Refuse(failure + write.error.text);
    if (!write.Close()) Refuse(failure + std::strerror(errno));
}

}  // namespace molvex::cli
