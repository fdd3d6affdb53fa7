// Windows bitmaps. Uncompressed rows are read where they stand in the file, one at
// a time, so a bottom-up picture costs one row of memory however tall it is; a
// run-length coded one is decoded whole at its first row, as its rows cannot be
// found without decoding those before them.

#include <algorithm>
#include <bit>

#include "image/bitmap_layout.h"
#include "image/bitmap_rle.h"
#include "image/image_error.h"
#include "image/picture_format.h"
#include "image/sample_scaling.h"

namespace molvex::image {

namespace {

// How one colour is stored in a 16- or 32-bit pixel.
struct Channel {
    // The mask 0x07E0 gives shift 5 and bits 6: Of moves the field down to 0 to 63 and scales it
    // from 6 bits to 16.
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // countr_zero of 0 is 32, and shifting a 32-bit value that far is undefined, so an empty mask
    // gets shift 0.
    explicit Channel(uint32_t m = 0)
        : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}
    uint16_t Of(uint32_t pixel) const {
        return bits == 0 ? 0 : ScaleTo16((pixel & mask) >> shift, bits);
    }
};

// Hands out rows top first whatever the stored order. ReadRow picks the indexed or the colour path
// by info_.kind, and rowsRead_ tells both which row is due.
class BitmapFormat final : public PictureReader::Format {
  public:
    BitmapFormat(std::unique_ptr<ByteSource> source, ReadLimits limits);

    const PictureInfo& Info() const override { return info_; }
    std::unique_ptr<ByteSource> TakeSource() override { return std::move(source_); }
    void ReadRow(uint16_t* rgb, uint8_t* indices) override;

  private:
    void ReadIndices(uint8_t* indices);
    void ReadColours(uint16_t* rgb);
    void ReadStoredRow();

    std::unique_ptr<ByteSource> source_;
    // Declared after source_, as the constructor reads it from there and members are initialised
    // in this order.
    BitmapLayout layout_;
    PictureInfo info_;
    std::array<Channel, 3> channels_;
    int32_t rowsRead_ = 0;
    std::vector<uint8_t> stored_;
    std::vector<uint8_t> rowIndices_;
    Image<uint8_t> decoded_;  // a run-length coded picture
};

BitmapFormat::BitmapFormat(std::unique_ptr<ByteSource> source, ReadLimits limits)
    : source_(std::move(source)), layout_(ReadBitmapLayout(*source_, limits)) {
    info_.width = layout_.width;
    info_.height = layout_.height;
    info_.resolution = layout_.resolution;
    if (layout_.bitCount <= 8) {
        info_.kind = SampleKind::kIndexed;
        info_.bitsPerSample = layout_.bitCount;
        info_.palette = layout_.palette;
    } else {
        info_.kind = SampleKind::kColour;
        int widest = 0;
        for (size_t c = 0; c < 3; ++c) {
            channels_[c] = Channel(layout_.masks[c]);
            widest = std::max(widest, channels_[c].bits);
        }
        // Masks of 5, 6 and 5 bits report 6. The clamp keeps the depth in 1 to 16 when all masks
        // are empty or one is wider than a 16-bit sample.
        info_.bitsPerSample = layout_.bitCount == 24 ? 8 : std::clamp(widest, 1, 16);
    }
    stored_.resize(static_cast<size_t>(layout_.rowBytes));
    rowIndices_.resize(static_cast<size_t>(layout_.width));
}

void BitmapFormat::ReadStoredRow() {
    // In a bottom-up file of 10 rows, the first row asked for is stored row 9.
    const int32_t stored = layout_.topDown ? rowsRead_ : layout_.height - 1 - rowsRead_;
    // Only the pixel bytes are read, not the padding: 5 pixels of 4 bits take (20 + 7) / 8 = 3
    // bytes of a 4-byte row. A file that ends without its last padding is thus still accepted.
    const int64_t lastRowBytes = (int64_t{layout_.width} * layout_.bitCount + 7) / 8;
    if (!source_->Seek(layout_.dataOffset + layout_.rowBytes * stored) ||
        !source_->ReadExact(stored_.data(), static_cast<size_t>(lastRowBytes))) {
        FailImage(source_->Name(), "the file ends before its last row");
    }
}

void BitmapFormat::ReadIndices(uint8_t* indices) {
    if (layout_.coding != BitmapCoding::kRaw) {
        // Empty means that nothing is decoded yet; later rows come from the kept picture.
        // Everything from dataOffset to the file's end is handed over, and the decoder finds where
        // the code stops.
        if (decoded_.Empty()) {
            std::vector<uint8_t> coded(static_cast<size_t>(source_->Size() - layout_.dataOffset));
            if (!source_->Seek(layout_.dataOffset) ||
                !source_->ReadExact(coded.data(), coded.size())) {
                FailImage(source_->Name(), "the file ends inside its compressed pixels");
            }
            decoded_ = DecodeBitmapRle(coded, layout_.width, layout_.height, layout_.bitCount,
                                       source_->Name());
        }
        // decoded_ is already top row first, so rowsRead_ needs no turning round.
        std::copy_n(decoded_.Row(rowsRead_), layout_.width, indices);
        return;
    }
    ReadStoredRow();
    const int bits = layout_.bitCount;
    // At 4 bits a byte holds 2 pixels and most is 15: pixel 0 is shifted by 4, pixel 1 by 0. At 1
    // bit, pixel 3 is shifted by 4.
    const int perByte = 8 / bits;
    const uint8_t most = static_cast<uint8_t>((1 << bits) - 1);
    for (int32_t x = 0; x < layout_.width; ++x) {
        const uint8_t byte = stored_[static_cast<size_t>(x / perByte)];
        const int shift = 8 - bits * (x % perByte + 1);  // the leftmost pixel is highest
        indices[x] = static_cast<uint8_t>((byte >> shift) & most);
    }
}

void BitmapFormat::ReadColours(uint16_t* rgb) {
    ReadStoredRow();
    const uint8_t* from = stored_.data();
    for (int32_t x = 0; x < layout_.width; ++x, rgb += 3) {
        uint32_t pixel = 0;
        switch (layout_.bitCount) {
            case 16:
                pixel = from[0] | (from[1] << 8);
                from += 2;
                break;
            case 24:
                // Stored blue first. Times 257 spreads 8 bits over 16 exactly: 0 stays 0 and 255
                // becomes 65535.
                rgb[0] = static_cast<uint16_t>(from[2] * 257);
                rgb[1] = static_cast<uint16_t>(from[1] * 257);
                rgb[2] = static_cast<uint16_t>(from[0] * 257);
                from += 3;
                continue;
            default:
                // The top byte is made unsigned first, as shifting it by 24 as an int could reach
                // the sign bit.
                pixel = from[0] | (from[1] << 8) | (from[2] << 16) |
                        (static_cast<uint32_t>(from[3]) << 24);
                from += 4;
        }
        for (size_t c = 0; c < 3; ++c) rgb[c] = channels_[c].Of(pixel);
    }
}

void BitmapFormat::ReadRow(uint16_t* rgb, uint8_t* indices) {
    if (rowsRead_ >= layout_.height) FailImage(source_->Name(), "read past its last row");
    if (info_.kind == SampleKind::kIndexed) {
        // Read into the object's own row first, as the caller may pass no indices while the
        // palette lookup needs them.
        ReadIndices(rowIndices_.data());
        for (int32_t x = 0; x < layout_.width; ++x) {
            const Rgb8 colour = info_.palette.colours[rowIndices_[static_cast<size_t>(x)]];
            rgb[3 * x] = static_cast<uint16_t>(colour.r * 257);
            rgb[3 * x + 1] = static_cast<uint16_t>(colour.g * 257);
            rgb[3 * x + 2] = static_cast<uint16_t>(colour.b * 257);
        }
        if (indices) std::copy(rowIndices_.begin(), rowIndices_.end(), indices);
    } else {
        ReadColours(rgb);
    }
    ++rowsRead_;
}

}  // namespace

std::unique_ptr<PictureReader::Format> OpenBitmap(std::unique_ptr<ByteSource> source,
                                                  ReadLimits limits) {
    return std::make_unique<BitmapFormat>(std::move(source), limits);
}

}  // namespace molvex::image
