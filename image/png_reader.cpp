// PNG files through libpng. Samples are asked for at 8 bits (1, 2 and 4-bit grey
// widened to full range, indices one a byte) or at 16 as stored; alpha is dropped
// and gamma left alone, so a depth map reads as the numbers in the file.

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include "image/image_error.h"
#include "image/picture_format.h"

namespace molvex::image {

namespace {

constexpr int kPasses = 7;
// Text and other chunks that libpng keeps are capped, so that a small file cannot
// ask for a large allocation that way.
constexpr png_alloc_size_t kMostChunkBytes = 1 << 20;
// The ancillary chunks libpng would read into memory, none of which a picture here
// needs. libpng only warns when one declares more than kMostChunkBytes and then
// allocates it all (a 44-byte file could cost 2 GB), so they are passed over
// unread instead; pHYs, of a fixed 9 bytes, is the one kept.
constexpr png_byte kSkippedChunks[] = {
    'b',  'K',  'G',  'D',  '\0', 'c',  'H',  'R',  'M',  '\0', 'e',  'X',  'I',  'f',  '\0', 'g',
    'A',  'M',  'A',  '\0', 'h',  'I',  'S',  'T',  '\0', 'i',  'C',  'C',  'P',  '\0', 'i',  'T',
    'X',  't',  '\0', 'o',  'F',  'F',  's',  '\0', 'p',  'C',  'A',  'L',  '\0', 's',  'B',  'I',
    'T',  '\0', 's',  'C',  'A',  'L',  '\0', 's',  'P',  'L',  'T',  '\0', 's',  'R',  'G',  'B',
    '\0', 't',  'E',  'X',  't',  '\0', 't',  'I',  'M',  'E',  '\0', 'z',  'T',  'X',  't',  '\0',
};
constexpr int kSkippedChunkCount = sizeof kSkippedChunks / 5;
static_assert(sizeof kSkippedChunks % 5 == 0, "each name is four letters and a zero");

// libpng reports errors by a long jump. Each call that may fail runs in a wrapper of
// its own that holds nothing that needs destroying, so the jump lands there and the
// wrapper says false; the message is kept for the report.
struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ByteSource* source = nullptr;
    char error[200] = {};
    ~PngState() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

extern "C" void OnPngReadError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->error, sizeof state->error, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

extern "C" void OnPngReadWarning(png_structp, png_const_charp) {}

extern "C" void OnPngReadBytes(png_structp png, png_bytep into, size_t count) {
    auto* source = static_cast<ByteSource*>(png_get_io_ptr(png));
    if (!source->ReadExact(into, count)) png_error(png, "the file ends too early");
}

bool SafeReadInfo(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    return true;
}

bool SafeSetUp(png_structp png, png_infop info, bool palette, bool grey, int bitDepth) {
    if (setjmp(png_jmpbuf(png))) return false;
    if (bitDepth < 8) {
        if (grey) png_set_expand_gray_1_2_4_to_8(png);
        if (palette) png_set_packing(png);
    }
    png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool SafeReadRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_row(png, row, nullptr);
    return true;
}

class PngFormat final : public PictureReader::Format {
  public:
    PngFormat(std::unique_ptr<ByteSource> source, ReadLimits limits);

    const PictureInfo& Info() const override { return info_; }
    void ReadRow(uint16_t* rgb, uint8_t* indices) override;
    void ReadGreyRow(uint16_t* grey) override;

  private:
    [[noreturn]] void Fail() const;
    void ReadWholePicture();
    const uint8_t* NextStoredRow();
    void Deliver(const uint8_t* stored, uint16_t* rgb, uint8_t* indices) const;

    std::unique_ptr<ByteSource> source_;
    PngState state_;
    PictureInfo info_;
    bool interlaced_ = false;
    bool wide_ = false;  // 16-bit samples, most significant byte first
    int channels_ = 1;   // after alpha is dropped: 1 or 3
    size_t rowBytes_ = 0;
    int32_t rowsRead_ = 0;
    std::vector<uint8_t> row_;
    std::vector<uint8_t> whole_;  // an interlaced picture, gathered
};

PngFormat::PngFormat(std::unique_ptr<ByteSource> source, ReadLimits limits)
    : source_(std::move(source)) {
    state_.source = source_.get();
    state_.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &state_, OnPngReadError, OnPngReadWarning);
    if (state_.png) state_.info = png_create_info_struct(state_.png);
    if (!state_.info) FailImage(source_->Name(), "out of memory");
    png_set_read_fn(state_.png, source_.get(), OnPngReadBytes);
    png_set_chunk_malloc_max(state_.png, kMostChunkBytes);
    png_set_keep_unknown_chunks(state_.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(state_.png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                kSkippedChunkCount);
    // libpng's own size limits are lifted so that ours, checked below, give the
    // message.
    png_set_user_limits(state_.png, 0x7FFFFFFF, 0x7FFFFFFF);
    if (!SafeReadInfo(state_.png, state_.info)) Fail();

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(state_.png, state_.info, &width, &height, &bitDepth, &colourType, &interlace,
                 nullptr, nullptr);
    CheckPictureSize(source_->Name(), width, height, limits);
    info_.width = static_cast<int32_t>(width);
    info_.height = static_cast<int32_t>(height);
    info_.bitsPerSample = bitDepth;
    interlaced_ = interlace != PNG_INTERLACE_NONE;

    const bool palette = colourType == PNG_COLOR_TYPE_PALETTE;
    const bool grey = !(colourType & PNG_COLOR_MASK_COLOR);
    info_.kind = palette ? SampleKind::kIndexed : grey ? SampleKind::kGrey : SampleKind::kColour;
    if (palette) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(state_.png, state_.info, &entries, &count)) {
            info_.palette.count = std::clamp(count, 0, 256);
            for (int i = 0; i < info_.palette.count; ++i) {
                info_.palette.colours[static_cast<size_t>(i)] =
                    Rgb8{entries[i].red, entries[i].green, entries[i].blue};
            }
        }
    }
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    if (png_get_pHYs(state_.png, state_.info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER &&
        x <= INT32_MAX && y <= INT32_MAX) {
        info_.resolution = Resolution{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    }

    if (!SafeSetUp(state_.png, state_.info, palette, grey, bitDepth)) Fail();
    channels_ = palette || grey ? 1 : 3;
    wide_ = bitDepth == 16;
    rowBytes_ = png_get_rowbytes(state_.png, state_.info);
    row_.resize(rowBytes_);
}

void PngFormat::Fail() const {
    FailImage(source_->Name(), std::string("not a readable PNG file: ") + state_.error);
}

// The seven passes come one after another, each a reduced picture of its own; libpng
// puts each pass's pixels in place when it is handed the rows gathered so far.
void PngFormat::ReadWholePicture() {
    whole_.assign(rowBytes_ * static_cast<size_t>(info_.height), 0);
    for (int pass = 0; pass < kPasses; ++pass) {
        for (int32_t y = 0; y < info_.height; ++y) {
            if (!SafeReadRow(state_.png, whole_.data() + rowBytes_ * static_cast<size_t>(y))) {
                Fail();
            }
        }
    }
}

const uint8_t* PngFormat::NextStoredRow() {
    if (rowsRead_ >= info_.height) FailImage(source_->Name(), "read past its last row");
    const uint8_t* stored = nullptr;
    if (interlaced_) {
        if (whole_.empty()) ReadWholePicture();
        stored = whole_.data() + rowBytes_ * static_cast<size_t>(rowsRead_);
    } else {
        if (!SafeReadRow(state_.png, row_.data())) Fail();
        stored = row_.data();
    }
    ++rowsRead_;
    return stored;
}

void PngFormat::ReadRow(uint16_t* rgb, uint8_t* indices) {
    Deliver(NextStoredRow(), rgb, indices);
}

void PngFormat::ReadGreyRow(uint16_t* grey) {
    const uint8_t* stored = NextStoredRow();
    const auto width = static_cast<size_t>(info_.width);
    if (wide_) {
        for (size_t x = 0; x < width; ++x)
            grey[x] = static_cast<uint16_t>((stored[2 * x] << 8) | stored[2 * x + 1]);
    } else {
        for (size_t x = 0; x < width; ++x) grey[x] = static_cast<uint16_t>(stored[x] * 257);
    }
}

void PngFormat::Deliver(const uint8_t* stored, uint16_t* rgb, uint8_t* indices) const {
    const auto width = static_cast<size_t>(info_.width);
    if (info_.kind == SampleKind::kIndexed) {
        for (size_t x = 0; x < width; ++x) {
            const Rgb8 colour = info_.palette.colours[stored[x]];
            rgb[3 * x] = static_cast<uint16_t>(colour.r * 257);
            rgb[3 * x + 1] = static_cast<uint16_t>(colour.g * 257);
            rgb[3 * x + 2] = static_cast<uint16_t>(colour.b * 257);
        }
        if (indices) std::copy_n(stored, width, indices);
        return;
    }
    const size_t samples = width * static_cast<size_t>(channels_);
    for (size_t s = 0; s < samples; ++s) {
        const uint16_t value = wide_
                                   ? static_cast<uint16_t>((stored[2 * s] << 8) | stored[2 * s + 1])
                                   : static_cast<uint16_t>(stored[s] * 257);
        if (channels_ == 3) {
            rgb[s] = value;
        } else {
            rgb[3 * s] = rgb[3 * s + 1] = rgb[3 * s + 2] = value;
        }
    }
}

}  // namespace

bool HasPngSignature(const uint8_t* bytes, size_t count) {
    return count >= 8 && png_sig_cmp(bytes, 0, 8) == 0;
}

std::unique_ptr<PictureReader::Format> OpenPng(std::unique_ptr<ByteSource> source,
                                               ReadLimits limits) {
    return std::make_unique<PngFormat>(std::move(source), limits);
}

}  // namespace molvex::image
