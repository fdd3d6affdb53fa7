#pragma once
// The bitmap file format in its 40-byte-header form, the header records kept in
// memory for the whole run, and reading and writing them field by field.

#include <array>
#include <cstdint>
#include <string>

namespace molvex {

class ByteFile;

struct BitmapFileHeader {
    uint16_t bfType = 0;
    int32_t bfSize = 0;
    uint16_t bfReserved1 = 0;
    uint16_t bfReserved2 = 0;
    int32_t bfOffBits = 0;
};

struct BitmapInfoHeader {
    int32_t biSize = 0;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 0;
    uint16_t biBitCount = 0;
    int32_t biCompression = 0;
    int32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    int32_t biClrUsed = 0;
    int32_t biClrImportant = 0;
};

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr uint16_t kBitmapSignature = 19778;   // "BM"
constexpr int32_t kFullPaletteOffBits = 1078;  // 14 + 40 + 256 * 4

struct PaletteEntry {
    uint8_t blue = 0, green = 0, red = 0, reserved = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};
static_assert(sizeof(PaletteEntry) == 4);

using PaletteTable = std::array<PaletteEntry, 256>;
static_assert(sizeof(PaletteTable) == 1024);

struct ImageHeader {
    BitmapFileHeader file;
    BitmapInfoHeader info;
};

extern ImageHeader currentHeader;
extern ImageHeader patternHeader;

// One bitmap row, shared by every routine that reads or writes rows.
constexpr int kRowBufferSize = 4097;
extern std::array<uint8_t, kRowBufferSize> rowBuffer;

// Field-by-field little-endian layouts.
using FileHeaderBytes = std::array<uint8_t, kFileHeaderBytes>;
using InfoHeaderBytes = std::array<uint8_t, kInfoHeaderBytes>;
FileHeaderBytes EncodeFileHeader(const BitmapFileHeader& header);
BitmapFileHeader DecodeFileHeader(const FileHeaderBytes& bytes);
InfoHeaderBytes EncodeInfoHeader(const BitmapInfoHeader& header);
BitmapInfoHeader DecodeInfoHeader(const InfoHeaderBytes& bytes);

// Reads 14 or 40 bytes (a short read ends the program with 100).
void ReadFileHeader(ByteFile& file, BitmapFileHeader& header);
void ReadInfoHeader(ByteFile& file, BitmapInfoHeader& header);
// Opens a file, reads its two headers and closes it.
ImageHeader ReadImageHeaders(const std::string& name);
void WriteFileHeader(ByteFile& file, const BitmapFileHeader& header);
void WriteInfoHeader(ByteFile& file, const BitmapInfoHeader& header);

// Fills the fields all generated files share.
void SetDefaultHeader();

// 2^bitCount in 64 bits for counts up to 32; 0 above that.
uint64_t ColourCount(int bitCount);

// Reads a file's palette into table the way every reader does: from byte
// 14 + biSize, biClrUsed entries when 0 < biClrUsed < 2^biBitCount, else
// 2^biBitCount (at most 256); entries not read become black. The file is left
// behind the palette. Files of more than 8 bits per pixel have no palette.
void ReadPalette(ByteFile& file, const BitmapInfoHeader& info, PaletteTable& table);

// Why a picture cannot be shown or hidden into, or empty when it can.
std::string RefusalReason(const std::string& name, const BitmapInfoHeader& info);

}  // namespace molvex
