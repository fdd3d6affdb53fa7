/*
 * Converts bitmap headers between records and little-endian byte arrays, and on top of that reads
 * and writes headers, loads palettes and decides which pictures are refused. Reading fills a
 * fixed-size array from a ByteFile and then decodes it; writing encodes first and then writes the
 * array whole. The header functions work at the file's current position, so the file header has to
 * be handled before the info header, while ReadPalette seeks for itself. The header records and
 * the row buffer defined here are globals, so each new load into one replaces what the previous
 * user left there.
 */
#include "bitmap/bitmap_format.h"

#include <algorithm>

#include "platform/files.h"

namespace molvex {

ImageHeader currentHeader;
ImageHeader patternHeader;
// One byte longer than the widest row RefusalReason accepts, which takes 4096 bytes at 8 bits per
// pixel.
std::array<uint8_t, kRowBufferSize> rowBuffer{};

namespace {

// The array sizes double as the byte counts passed to ReadExact and Write, so they must equal the
// sizes in the file.
static_assert(sizeof(FileHeaderBytes) == 14);
static_assert(sizeof(InfoHeaderBytes) == 40);

constexpr int kPaletteEntryBytes = 4;
constexpr int kMaxPaletteBits = 8;
constexpr int kMaxRowWidth = 4096;
// The row being made counts down from biHeight - 1 in a signed 16-bit number. A
// taller picture also asks for guide marks whose size grows with the height, and a
// run-length file of a few bytes could claim billions of blank rows to build.
constexpr int32_t kMaxRowCount = 32768;

// Low byte first: kBitmapSignature, 19778 or 0x4D42, is stored as 0x42 0x4D, the letters B and M.
void Put16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, int32_t value) {
    // Shifting the unsigned form keeps the two's complement bits of negative values: -2 becomes FE
    // FF FF FF.
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

uint16_t Get16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

int32_t Get32(const uint8_t* at) {
    uint32_t bits = 0;
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

std::string CompressionName(int32_t compression) {
    switch (compression) {
        case 2:
            return "RLE4 compression";
        case 3:
            return "bit-field compression";
        case 4:
            return "JPEG compression";
        case 5:
            return "PNG compression";
        default:
            return "compression type " + std::to_string(compression);
    }
}

}  // namespace

FileHeaderBytes EncodeFileHeader(const BitmapFileHeader& header) {
    // Offsets are written out because the 4-byte bfSize follows a 2-byte field at byte 2, where a
    // compiler would normally insert padding in the struct.
    FileHeaderBytes bytes{};
    Put16(&bytes[0], header.bfType);
    Put32(&bytes[2], header.bfSize);
    Put16(&bytes[6], header.bfReserved1);
    Put16(&bytes[8], header.bfReserved2);
    Put32(&bytes[10], header.bfOffBits);
    return bytes;
}

BitmapFileHeader DecodeFileHeader(const FileHeaderBytes& bytes) {
    BitmapFileHeader header;
    header.bfType = Get16(&bytes[0]);
    header.bfSize = Get32(&bytes[2]);
    header.bfReserved1 = Get16(&bytes[6]);
    header.bfReserved2 = Get16(&bytes[8]);
    header.bfOffBits = Get32(&bytes[10]);
    return header;
}

InfoHeaderBytes EncodeInfoHeader(const BitmapInfoHeader& header) {
    InfoHeaderBytes bytes{};
    Put32(&bytes[0], header.biSize);
    Put32(&bytes[4], header.biWidth);
    Put32(&bytes[8], header.biHeight);
    Put16(&bytes[12], header.biPlanes);
    Put16(&bytes[14], header.biBitCount);
    Put32(&bytes[16], header.biCompression);
    Put32(&bytes[20], header.biSizeImage);
    Put32(&bytes[24], header.biXPelsPerMeter);
    Put32(&bytes[28], header.biYPelsPerMeter);
    Put32(&bytes[32], header.biClrUsed);
    Put32(&bytes[36], header.biClrImportant);
    return bytes;
}

BitmapInfoHeader DecodeInfoHeader(const InfoHeaderBytes& bytes) {
    BitmapInfoHeader header;
    header.biSize = Get32(&bytes[0]);
    header.biWidth = Get32(&bytes[4]);
    header.biHeight = Get32(&bytes[8]);
    header.biPlanes = Get16(&bytes[12]);
    header.biBitCount = Get16(&bytes[14]);
    header.biCompression = Get32(&bytes[16]);
    header.biSizeImage = Get32(&bytes[20]);
    header.biXPelsPerMeter = Get32(&bytes[24]);
    header.biYPelsPerMeter = Get32(&bytes[28]);
    header.biClrUsed = Get32(&bytes[32]);
    header.biClrImportant = Get32(&bytes[36]);
    return header;
}

void ReadFileHeader(ByteFile& file, BitmapFileHeader& header) {
    FileHeaderBytes bytes;
    file.ReadExact(bytes.data(), bytes.size());
    header = DecodeFileHeader(bytes);
}

void ReadInfoHeader(ByteFile& file, BitmapInfoHeader& header) {
    InfoHeaderBytes bytes;
    file.ReadExact(bytes.data(), bytes.size());
    header = DecodeInfoHeader(bytes);
}

ImageHeader ReadImageHeaders(const std::string& name) {
    ImageHeader header;
    ByteFile file;
    file.Open(name);
    ReadFileHeader(file, header.file);
    ReadInfoHeader(file, header.info);
    file.Close();
    return header;
}

void WriteFileHeader(ByteFile& file, const BitmapFileHeader& header) {
    const FileHeaderBytes bytes = EncodeFileHeader(header);
    file.Write(bytes.data(), bytes.size());
}

void WriteInfoHeader(ByteFile& file, const BitmapInfoHeader& header) {
    const InfoHeaderBytes bytes = EncodeInfoHeader(header);
    file.Write(bytes.data(), bytes.size());
}

// Leaves bfSize, biWidth, biHeight and biSizeImage untouched, since they depend on the picture;
// the caller has to set them.
void SetDefaultHeader() {
    BitmapFileHeader& file = currentHeader.file;
    file.bfType = kBitmapSignature;
    file.bfReserved1 = 0;
    file.bfReserved2 = 0;
    file.bfOffBits = kFullPaletteOffBits;
    BitmapInfoHeader& info = currentHeader.info;
    info.biSize = kInfoHeaderBytes;
    info.biPlanes = 1;
    info.biBitCount = 8;
    info.biCompression = 0;
    info.biXPelsPerMeter = 0;
    info.biYPelsPerMeter = 0;
    // Tied to bfOffBits: 256 entries of 4 bytes end exactly at byte 1078, so the two change
    // together.
    info.biClrUsed = 256;
    info.biClrImportant = 0;
}

uint64_t ColourCount(int bitCount) {
    // Tested before the shift, because shifting by a negative count or by 64 or more is undefined.
    if (bitCount < 0 || bitCount > 32) return 0;
    return uint64_t{1} << bitCount;
}

void ReadPalette(ByteFile& file, const BitmapInfoHeader& info, PaletteTable& table) {
    // Cleared before the early return, so a deeper picture doesn't keep the colours of the file
    // before it.
    table.fill(PaletteEntry{});
    if (info.biBitCount > kMaxPaletteBits) return;
    uint64_t entries = ColourCount(info.biBitCount);
    // Zero, negative or oversized counts fall back to the full palette: at 4 bits, biClrUsed 10
    // reads 10 entries, but 20 reads 16.
    if (info.biClrUsed > 0 && static_cast<uint64_t>(info.biClrUsed) < entries) {
        entries = static_cast<uint64_t>(info.biClrUsed);
    }
    // A header shorter than 40 bytes has another layout altogether; its palette is
    // looked for where a 40-byte header's would be.
    const int64_t infoBytes = std::max<int64_t>(info.biSize, kInfoHeaderBytes);
    // A biSize of 108 puts the palette at byte 122; a biSize of 12 is raised to 40 and gives byte
    // 54.
    file.Seek(static_cast<int64_t>(kFileHeaderBytes) + infoBytes);

    // Holds the largest case, 256 entries of 4 bytes, which the bit-count test above guarantees is
    // enough.
    std::array<uint8_t, sizeof(PaletteTable)> bytes;
    file.ReadExact(bytes.data(), entries * kPaletteEntryBytes);
    for (uint64_t i = 0; i < entries; ++i) {
        const uint8_t* at = &bytes[i * kPaletteEntryBytes];
        table[i] = PaletteEntry{at[0], at[1], at[2], at[3]};
    }
}

std::string RefusalReason(const std::string& name, const BitmapInfoHeader& info) {
    const std::string unsupported = ", which is not supported.";
    // Header size is judged first because the later fields only have their meaning in the 40-byte
    // layout; 12 needs its own test ahead of the general one to get its own message.
    if (info.biSize == 12) return name + " has an old 12-byte header" + unsupported;
    if (info.biSize < static_cast<int32_t>(kInfoHeaderBytes)) {
        return name + " has a " + std::to_string(info.biSize) + "-byte info header" + unsupported;
    }
    if (info.biHeight < 0) return name + " is stored top-down (negative height)" + unsupported;
    if (info.biBitCount != 1 && info.biBitCount != 4 && info.biBitCount != 8) {
        return name + " has " + std::to_string(info.biBitCount) +
               " bits per pixel; only 1, 4 and 8 are supported.";
    }
    // The message spells out 4096, so it must be edited along with kMaxRowWidth.
    if (info.biWidth < 1 || info.biWidth > kMaxRowWidth) {
        return name + " is " + std::to_string(info.biWidth) +
               " pixels wide; only 1 to 4096 are supported.";
    }
    // Exactly 32768 rows still pass, as the countdown then starts at 32767, the largest signed
    // 16-bit value.
    if (info.biHeight > kMaxRowCount) {
        return name + " is " + std::to_string(info.biHeight) + " pixels tall; only up to " +
               std::to_string(kMaxRowCount) + " are supported.";
    }
    if (info.biCompression != 0 && info.biCompression != 1) {
        return name + " uses " + CompressionName(info.biCompression) + unsupported;
    }
    return "";
}

}  // namespace molvex
