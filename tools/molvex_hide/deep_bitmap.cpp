/*
 * Turns the stored rows of a bitmap into red, green and blue triples, one row per call. Open
 * checks the headers, settles where each colour sits in a pixel and leaves the file at the first
 * stored row; ReadRow then reads straight on from there, so it is called after Open and at most
 * Height() times. Rows come in file order, and the returned number tells the caller where each
 * belongs in the picture.
 */
#include "tools/molvex_hide/deep_bitmap.h"

#include <limits>

#include "bitmap/row_reader.h"
#include "tools/molvex_hide/job_failure.h"

namespace molvex::cli {

namespace {

constexpr int32_t kBitFields = 3;
constexpr int32_t kAlphaBitFields = 6;
constexpr int64_t kMasksAt = 54;  // behind a 40-byte header, or inside a longer one

// A colour mask of eight bits on a byte boundary, as every editor writes them.
bool ShiftOfMask(uint32_t mask, int& shift) {
    // Tries shifts 0, 8, 16 and 24: a mask of 0x00FF0000 matches at 16. A mask of zero or of
    // another width matches none, and shift is left as it was.
    for (int s = 0; s <= 24; s += 8) {
        if (mask == (0xFFu << s)) {
            shift = s;
            return true;
        }
    }
    return false;
}

// Little-endian; the top byte is widened first, since 0x80 or more shifted by 24 would not fit a
// signed int.
uint32_t U32(const uint8_t* at) {
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

}  // namespace

void DeepBitmapReader::Open(const std::string& layerName, const std::string& displayName) {
    ImageHeader header;
    file_.Open(layerName);
    ReadFileHeader(file_, header.file);
    ReadInfoHeader(file_, header.info);
    const BitmapInfoHeader& info = header.info;
    bitCount_ = info.biBitCount;

    if (info.biSize < static_cast<int32_t>(kInfoHeaderBytes)) {
        Refuse(displayName + ": a " + std::to_string(info.biSize) +
               "-byte info header is not supported");
    }
    if (info.biWidth < 1 || info.biWidth > kMaxWidth) {
        Refuse(displayName + ": " + std::to_string(info.biWidth) +
               " pixels wide; only 1 to 4096 are supported");
    }
    // A negative height marks rows stored top first and is negated below; this one value has no
    // positive counterpart in 32 bits.
    if (info.biHeight == std::numeric_limits<int32_t>::min()) {
        Refuse(displayName + ": a height of " + std::to_string(info.biHeight) +
               " is not supported");
    }
    const int32_t compression = info.biCompression;
    const bool masked =
        bitCount_ == 32 && (compression == kBitFields || compression == kAlphaBitFields);
    if (compression != 0 && !masked) {
        Refuse(displayName + ": " + std::to_string(bitCount_) + "-bit rows with compression " +
               std::to_string(compression) + " are not supported");
    }
    if (masked) {
        uint8_t masks[12];
        // The masks stand in the order red, green, blue. Reading them moves the file, which the
        // seek at the end of Open sets to the rows.
        file_.Seek(kMasksAt);
        file_.ReadExact(masks, sizeof masks);
        if (!ShiftOfMask(U32(masks), red_.shift) || !ShiftOfMask(U32(masks + 4), green_.shift) ||
            !ShiftOfMask(U32(masks + 8), blue_.shift)) {
            Refuse(displayName + ": colour masks other than whole bytes are not supported");
        }
    }

    width_ = info.biWidth;
    topDown_ = info.biHeight < 0;
    height_ = topDown_ ? -info.biHeight : info.biHeight;
    resolution_ = Resolution{info.biXPelsPerMeter, info.biYPelsPerMeter};
    stored_.resize(static_cast<size_t>(StoredRowBytes(width_, bitCount_)));
    // Known before anything is made from the rows.
    if (file_.Size() <
        int64_t{header.file.bfOffBits} + static_cast<int64_t>(stored_.size()) * height_) {
        Refuse(displayName + ": the file ends before its last row");
    }
    file_.Seek(header.file.bfOffBits);
}

int32_t DeepBitmapReader::ReadRow(uint8_t* rgb) {
    file_.ReadExact(stored_.data(), stored_.size());
    const uint8_t* from = stored_.data();
    if (bitCount_ == 24) {
        for (int32_t x = 0; x < width_; ++x, from += 3, rgb += 3) {
            rgb[0] = from[2];
            rgb[1] = from[1];
            rgb[2] = from[0];
        }
    } else {
        for (int32_t x = 0; x < width_; ++x, from += 4, rgb += 3) {
            const uint32_t pixel = U32(from);
            rgb[0] = static_cast<uint8_t>(pixel >> red_.shift);
            rgb[1] = static_cast<uint8_t>(pixel >> green_.shift);
            rgb[2] = static_cast<uint8_t>(pixel >> blue_.shift);
        }
    }
    // In a bottom-up bitmap of 10 rows the first stored row is returned as 9 and the last as 0.
    const int32_t stored = rowsRead_++;
    return topDown_ ? stored : height_ - 1 - stored;
}

}  // namespace molvex::cli
