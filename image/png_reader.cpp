// PNG files through libpng. Samples are asked for at 8 bits (1, 2 and 4-bit grey
// widened to full range, indices one a byte) or at 16 as stored; alpha is dropped
// and gamma left alone, so a depth map reads as the numbers in the file.

#include <png.h>

#include <algorithm>
#include <cstdint>

#include "image/image_error.h"
#include "image/picture_format.h"
#include "image/png_session.h"

namespace molvex::image {

namespace {

constexpr int32_t kPasses = 7;

class PngFormat final : public PictureReader::Format {
  public:
    PngFormat(std::unique_ptr<ByteSource> source, ReadLimits limits);

    const PictureInfo& Info() const override { return info_; }
    std::unique_ptr<ByteSource> TakeSource() override { return std::move(source_); }
    void ReadRow(uint16_t* rgb, uint8_t* indices) override;
    void ReadGreyRow(uint16_t* grey) override;

  private:
    void GatherBand(int32_t first);

    const uint8_t* NextStoredRow();
    void Deliver(const uint8_t* stored, uint16_t* rgb, uint8_t* indices) const;

    std::unique_ptr<ByteSource> source_;
    std::unique_ptr<PngSession> session_;
    // An interlaced picture's last pass holds its odd rows whole, and the six before
    // it its even rows: those are gathered, limits.mostGatheredBytes of them at a
    // time. A taller picture is read again from its start for each further band of
    // rows, so that its size costs time rather than memory: 16384 x 16384 pixels of
    // 16-bit RGB (1.6 GB) take two readings in 384 MB.
    size_t mostGatheredBytes_ = 0;
    PictureInfo info_;
    bool interlaced_ = false;
    bool wide_ = false;  // 16-bit samples, most significant byte first
    int channels_ = 1;   // after alpha is dropped: 1 or 3
    size_t rowBytes_ = 0;
    int32_t rowsRead_ = 0;
    std::vector<uint8_t> row_;
    // An interlaced picture: its even rows from bandFirst_ to bandEnd_, gathered by
    // the session, which has read its last pass up to row lastPassRow_.
    std::vector<uint8_t> evenRows_;
    int32_t bandFirst_ = 0;
    int32_t bandEnd_ = 0;
    int32_t lastPassRow_ = 0;
    bool sessionUsed_ = false;
};

PngFormat::PngFormat(std::unique_ptr<ByteSource> source, ReadLimits limits)
    : source_(std::move(source)),
      session_(std::make_unique<PngSession>(*source_)),
      mostGatheredBytes_(limits.mostGatheredBytes) {
    png_structp png = session_->Png();
    png_infop header = session_->Header();
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, header, &width, &height, &bitDepth, &colourType, &interlace, nullptr,
                 nullptr);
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
        if (png_get_PLTE(png, header, &entries, &count)) {
            info_.palette.count = std::clamp(count, 0, 256);
            for (int i = 0; i < info_.palette.count; ++i) {
                info_.palette.colours[static_cast<size_t>(i)] =
                    Rgb8{entries[i].red, entries[i].green, entries[i].blue};
            }
        }
    }
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    if (png_get_pHYs(png, header, &x, &y, &unit) && unit == PNG_RESOLUTION_METER &&
        x <= INT32_MAX && y <= INT32_MAX) {
        info_.resolution = Resolution{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    }

    rowBytes_ = session_->SetUp();
    channels_ = palette || grey ? 1 : 3;
    wide_ = bitDepth == 16;
    row_.resize(rowBytes_);
}

// Passes one to six, every row of each, into the band's even rows; rows outside the
// band are decoded and dropped (libpng then skips placing their pixels).
void PngFormat::GatherBand(int32_t first) {
    if (sessionUsed_) {
        session_.reset();
        session_ = std::make_unique<PngSession>(*source_);
        session_->SetUp();
    }
    sessionUsed_ = true;
    const auto evenRowsHeld =
        static_cast<int32_t>(std::clamp<size_t>(mostGatheredBytes_ / rowBytes_, 1, INT32_MAX / 2));
    bandFirst_ = first;
    bandEnd_ =
        static_cast<int32_t>(std::min<int64_t>(info_.height, first + 2 * int64_t{evenRowsHeld}));
    evenRows_.assign(rowBytes_ * static_cast<size_t>((bandEnd_ - bandFirst_ + 1) / 2), 0);
    for (int32_t pass = 0; pass < kPasses - 1; ++pass) {
        for (int32_t y = 0; y < info_.height; ++y) {
            const bool held = y % 2 == 0 && y >= bandFirst_ && y < bandEnd_;
            session_->ReadRow(held ? evenRows_.data() +
                                         rowBytes_ * static_cast<size_t>((y - bandFirst_) / 2)
                                   : nullptr);
        }
    }
    lastPassRow_ = 0;
}

const uint8_t* PngFormat::NextStoredRow() {
    if (rowsRead_ >= info_.height) FailImage(source_->Name(), "read past its last row");
    const int32_t y = rowsRead_++;
    if (!interlaced_) {
        session_->ReadRow(row_.data());
        return row_.data();
    }
    // Bands start at even rows, so each band's first row is one gathered.
    if (!sessionUsed_ || y >= bandEnd_) GatherBand(y);
    // The last pass comes in order: an odd row is read whole, an even one skipped.
    while (lastPassRow_ <= y) {
        session_->ReadRow(lastPassRow_ == y ? row_.data() : nullptr);
        ++lastPassRow_;
    }
    if (y % 2 == 1) return row_.data();
    return evenRows_.data() + rowBytes_ * static_cast<size_t>((y - bandFirst_) / 2);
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
