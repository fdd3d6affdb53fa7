/*
 * Reads the headers of a Windows or OS/2 bitmap and works out how its pixels are stored: size, row
 * order, coding, masks or palette, and where the rows lie. The source is read forwards, file
 * header, info header, then masks or palette, each step starting where the one before ended.
 * Header versions are gathered into one struct, and the later steps choose by its size, bit count
 * and compression. Whatever cannot be read ends in FailImage; the pixels are not decoded here.
 */
#include "image/bitmap_layout.h"

#include <algorithm>
#include <bit>
#include <string>

#include "image/image_error.h"
#include "image/picture_format.h"

namespace molvex::image {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;  // OS/2 1.x: 16-bit sizes, 3-byte palette entries
constexpr uint32_t kWindowsHeaderBytes = 40;
constexpr uint32_t kMostHeaderBytes = 124;    // the fifth version; longer ones are refused
constexpr uint32_t kMasksInHeaderBytes = 52;  // header versions that hold the masks

enum Compression : uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitFields = 6,
};

uint16_t U16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint32_t U32(const uint8_t* at) {
    // The top byte is made unsigned before the shift, since 128 or more shifted up by 24 does not
    // fit an int.
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

int32_t I32(const uint8_t* at) {
    return static_cast<int32_t>(U32(at));
}

// The info header's fields, absent ones zero.
struct InfoHeader {
    uint32_t size = 0;
    int64_t width = 0;
    // Held in 64 bits so that a height of -2147483648 can still be negated when the rows are
    // top-down.
    int64_t height = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t coloursUsed = 0;
    std::array<uint32_t, 3> masks{};
};

InfoHeader ReadInfoHeader(ByteSource& source) {
    const std::string& name = source.Name();
    // Zeroed, so fields beyond the end of a short header read as 0: a 16-byte header ends before
    // its compression, which is then kRgb.
    uint8_t bytes[kMostHeaderBytes] = {};
    if (!source.ReadExact(bytes, 4)) FailImage(name, "the file ends in its headers");
    InfoHeader info;
    info.size = U32(bytes);
    // The upper limit also keeps the next read inside the buffer, and the lower one keeps
    // info.size - 4 from wrapping.
    if (info.size != kCoreHeaderBytes && (info.size < 16 || info.size > kMostHeaderBytes)) {
        FailImage(name, "a " + std::to_string(info.size) +
                            "-byte bitmap info header is not a kind that is read");
    }
    if (!source.ReadExact(bytes + 4, info.size - 4)) {
        FailImage(name, "the file ends in its headers");
    }
    if (info.size == kCoreHeaderBytes) {
        info.width = U16(bytes + 4);
        info.height = U16(bytes + 6);
        info.planes = U16(bytes + 8);
        info.bitCount = U16(bytes + 10);
        return info;
    }
    info.width = I32(bytes + 4);
    info.height = I32(bytes + 8);
    info.planes = U16(bytes + 12);
    info.bitCount = U16(bytes + 14);
    info.compression = U32(bytes + 16);
    info.xPelsPerMeter = I32(bytes + 24);
    info.yPelsPerMeter = I32(bytes + 28);
    info.coloursUsed = U32(bytes + 32);
    if (info.size >= kMasksInHeaderBytes) {
        info.masks = {U32(bytes + 40), U32(bytes + 44), U32(bytes + 48)};
    }
    return info;
}

bool Contiguous(uint32_t mask) {
    // Shifted down, a run of ones plus one is a single bit: 0x7C00 gives 0x1F + 1 = 0x20, while
    // 0x0A gives 5 + 1 = 6, two bits. The sum is 64-bit for the mask of all 32 bits, and 0 is
    // tested first because a shift by 32 is undefined.
    return mask == 0 || std::has_single_bit((mask >> std::countr_zero(mask)) + uint64_t{1});
}

std::array<uint32_t, 3> DefaultMasks(int bitCount) {
    if (bitCount == 16) return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF};
}

// A header that is neither one of Windows' sizes nor the core one is OS/2's second
// version, whose compression codes 3 and 4 mean Huffman and 24-bit RLE.
bool IsOs2Version2(uint32_t size) {
    // The 12-byte core header also gives true, which alters nothing: its compression stays 0, so
    // the coding is kRaw and any masks are the defaults either way.
    return size != kWindowsHeaderBytes && size != 52 && size != 56 && size != 108 &&
           size != kMostHeaderBytes;
}

BitmapCoding CodingOf(const std::string& name, const InfoHeader& info) {
    const int bits = info.bitCount;
    const uint32_t compression = info.compression;
    const bool os2 = IsOs2Version2(info.size);
    // Tested before the bit count, which may be 0 in such files, so that the message names the
    // compression.
    if (!os2 && (compression == kJpeg || compression == kPng)) {
        FailImage(name, std::string("pixels compressed as ") +
                            (compression == kJpeg ? "JPEG" : "PNG") + " are not read");
    }
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 &&
        bits != 32) {
        FailImage(name, std::to_string(bits) +
                            " bits per pixel; only 1, 2, 4, 8, 16, 24 and 32 are read");
    }
    const bool fields = !os2 && (compression == kBitFields || compression == kAlphaBitFields);
    if (compression == kRle8 && bits == 8) return BitmapCoding::kRle8;
    if (compression == kRle4 && bits == 4) return BitmapCoding::kRle4;
    if (compression == kRgb || (fields && (bits == 16 || bits == 32))) return BitmapCoding::kRaw;
    // Bit fields at other depths end here, and so do OS/2's codes 3 and 4. The function has no
    // return after this, so FailImage must not come back.
    FailImage(name, std::to_string(bits) + "-bit pixels with compression " +
                        std::to_string(compression) + " are not read");
}

// The masks of 16- and 32-bit pixels: the defaults, or those stored inside a
// longer header or behind a 40-byte one.
std::array<uint32_t, 3> ReadMasks(ByteSource& source, const InfoHeader& info) {
    const std::string& name = source.Name();
    const uint32_t compression = info.compression;
    if (IsOs2Version2(info.size) || (compression != kBitFields && compression != kAlphaBitFields)) {
        return DefaultMasks(info.bitCount);
    }
    std::array<uint32_t, 3> masks = info.masks;
    // OS/2 headers have returned above, so this is the 40-byte header, whose masks follow it in
    // the file.
    if (info.size < kMasksInHeaderBytes) {
        uint8_t stored[12];
        if (!source.ReadExact(stored, sizeof stored)) {
            FailImage(name, "the file ends in its colour masks");
        }
        masks = {U32(stored), U32(stored + 4), U32(stored + 8)};
        // This compression stores a fourth mask, for alpha, which is stepped over.
        if (compression == kAlphaBitFields && !source.Seek(source.Position() + 4)) {
            FailImage(name, "the file ends in its colour masks");
        }
    }
    for (uint32_t mask : masks) {
        if (!Contiguous(mask)) FailImage(name, "a colour mask of bits apart is not read");
        if (info.bitCount == 16 && mask > 0xFFFF) {
            FailImage(name, "a colour mask is wider than its pixels");
        }
    }
    return masks;
}

// The colours used, or all the bits can number; more than that are not read.
Palette ReadPalette(ByteSource& source, const InfoHeader& info) {
    // The bit count is at most 8 here, so count is at most 256 and fits the buffer. With 4 bits, 0
    // colours used gives 16, 10 gives 10 and 300 gives 16.
    const uint32_t most = 1u << info.bitCount;
    const uint32_t count = info.coloursUsed == 0 ? most : std::min(info.coloursUsed, most);
    const size_t entryBytes = info.size == kCoreHeaderBytes ? 3 : 4;
    uint8_t entries[256 * 4];
    if (!source.ReadExact(entries, count * entryBytes)) {
        FailImage(source.Name(), "the file ends in its palette");
    }
    Palette palette;
    palette.count = static_cast<int>(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = entries + i * entryBytes;
        palette.colours[i] = Rgb8{entry[2], entry[1], entry[0]};
    }
    return palette;
}

}  // namespace

BitmapLayout ReadBitmapLayout(ByteSource& source, ReadLimits limits) {
    const std::string& name = source.Name();
    uint8_t file[kFileHeaderBytes];
    if (!source.ReadExact(file, sizeof file)) FailImage(name, "the file ends in its headers");
    if (file[0] != 'B' || file[1] != 'M') FailImage(name, "not a PNG file or a Windows bitmap");
    const InfoHeader info = ReadInfoHeader(source);

    BitmapLayout layout;
    CheckPictureSize(name, info.width, info.height < 0 ? -info.height : info.height, limits);
    layout.width = static_cast<int32_t>(info.width);
    layout.topDown = info.height < 0;
    layout.height = static_cast<int32_t>(layout.topDown ? -info.height : info.height);
    layout.bitCount = info.bitCount;
    layout.resolution = Resolution{info.xPelsPerMeter, info.yPelsPerMeter};
    if (info.planes != 1) {
        FailImage(name, std::to_string(info.planes) + " colour planes; only 1 is read");
    }
    // Has to come before ReadPalette, whose shift and buffer rely on the bit counts let through
    // here.
    layout.coding = CodingOf(name, info);
    if (layout.coding != BitmapCoding::kRaw && layout.topDown) {
        FailImage(name, "a compressed bitmap cannot be stored top-down");
    }
    if (layout.bitCount > 8) {
        layout.masks = ReadMasks(source, info);
    } else {
        layout.palette = ReadPalette(source, info);
    }

    // Rows start where the file header says, not where the palette or masks ended, so there may be
    // a gap between them.
    layout.dataOffset = U32(file + 10);
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) /
    // 32 * 4 = 16 bytes.
    layout.rowBytes = (int64_t{layout.width} * layout.bitCount + 31) / 32 * 4;
    if (layout.dataOffset >= source.Size()) FailImage(name, "the file ends before its pixels");
    if (layout.coding == BitmapCoding::kRaw) {
        // The last row need not carry its padding.
        const int64_t lastRowBytes = (int64_t{layout.width} * layout.bitCount + 7) / 8;
        // For 5 by 3 pixels of 24 bits this asks for 16 * 2 + 15 = 47 bytes from dataOffset, and
        // ending exactly at the file's end is enough. Run-length rows have no fixed length, so for
        // them just the start is checked.
        if (layout.dataOffset + layout.rowBytes * (layout.height - 1) + lastRowBytes >
            source.Size()) {
            FailImage(name, "the file ends before its last row");
        }
    }
    return layout;
}

}  // namespace molvex::image
