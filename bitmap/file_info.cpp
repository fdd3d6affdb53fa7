// The I command's screens: a bitmap's headers with verdicts and its palette, and
// the entries of the colour-map file.

#include "bitmap/file_info.h"

#include <cstdint>
#include <string>

#include "base/colour_map.h"
#include "bitmap/bitmap_format.h"
#include "palette/palette_store.h"
#include "platform/console.h"
#include "platform/files.h"
#include "ui/settings.h"

namespace molvex {

namespace {

// Deeper pictures carry no palette to list.
constexpr int kMaxListedBits = 8;

void WriteField(const char* label, long long value) {
    Write(label);
    WriteInt(value);
    WriteLn();
}

const char* BitCountVerdict(int bitCount) {
    switch (bitCount) {
        case 1:
            return " (2-Color) *MUST BE CONVERTED TO 256 FOR MOLVEX*";
        case 4:
            return " (16-Color) *MUST BE CONVERTED TO 256 FOR MOLVEX*";
        case 8:
            return " (256-Color) Correct Format for MOLVEX";
        default:
            return " (Unknown) *MUST BE CONVERTED TO 256 FOR MOLVEX*";
    }
}

const char* CompressionVerdict(int32_t compression) {
    switch (compression) {
        case 0:
            return "(None)";
        case 1:
            return "(RLE Compression)  ";
        default:
            return "(Unknown Compression) *MUST BE (NONE) OR (RLE) FOR MOLVEX*";
    }
}

// The count of colours of more than 32 bits per pixel is shown as 0.
void WriteCount(uint64_t count) {
    Write(std::to_string(count));
}

void WriteHeaderLines(const std::string& name, const ImageHeader& header) {
    const BitmapFileHeader& file = header.file;
    const BitmapInfoHeader& info = header.info;
    const uint64_t colours = ColourCount(info.biBitCount);

    Write("Information about File: " + name + " ");
    WriteInt(info.biWidth);
    Write("x");
    WriteInt(info.biHeight);
    Write("x");
    WriteCount(colours);
    WriteLn();
    WriteLn(std::string(76, '-'));
    WriteField("File Size: ", file.bfSize);
    Write("File Type: ");
    if (file.bfType == kBitmapSignature) Write("BM (BitMap)");
    WriteLn();
    Write("Type Of BMP (# Bits/Pixel): ");
    WriteInt(info.biBitCount);
    WriteLn(BitCountVerdict(info.biBitCount));
    Write("Compression Scheme: ");
    WriteInt(info.biCompression);
    Write(" ");
    WriteLn(CompressionVerdict(info.biCompression));
    WriteField("Reserved1: ", file.bfReserved1);
    WriteField("Reserved2: ", file.bfReserved2);
    // The sizes the program itself works with, whatever the file claims.
    WriteField("Size Of File Header: ", kFileHeaderBytes);
    WriteField("Size Of Info Header: ", kInfoHeaderBytes);
    Write("Size Of Color Info: ");
    WriteCount(4 * colours);
    WriteLn();
    WriteField("Image Offset: ", file.bfOffBits);
    WriteField("Structure Size: ", info.biSize);
    WriteField("Picture Width: ", info.biWidth);
    WriteField("Picture Height: ", info.biHeight);
    WriteField("# Color Planes: ", info.biPlanes);
    WriteLn("---The Following Values are Frequently MisReported---");
    WriteField("Image Size - # BitMap Bytes: ", info.biSizeImage);
    WriteField("Horiz Resolution: ", info.biXPelsPerMeter);
    WriteField("Vert Resolution: ", info.biYPelsPerMeter);
    WriteField("# Colors Used: ", info.biClrUsed);
    WriteField("Important Colors: ", info.biClrImportant);
    WriteLn("RGB Values to Follow: Be Prepared to Hit the <Pause> Key");
}

void WritePaletteLine(int index, const PaletteEntry& entry) {
    Write("Col:");
    WriteInt(index, 3);
    Write(" R:");
    WriteInt(entry.red, 3);
    Write(" G:");
    WriteInt(entry.green, 3);
    Write(" B:");
    WriteInt(entry.blue, 3);
    WriteLn();
}

}  // namespace

void ShowFileInfo(const std::string& name) {
    ClrScr();
    // Everything is read before anything is shown, so a short file fails on a clear
    // screen.
    ByteFile file;
    file.Open(name);
    ReadFileHeader(file, currentHeader.file);
    ReadInfoHeader(file, currentHeader.info);
    ReadPalette(file, currentHeader.info, filePalette);
    file.Close();

    WriteHeaderLines(name, currentHeader);
    ReadCommandKey();
    const int bitCount = currentHeader.info.biBitCount;
    if (bitCount > kMaxListedBits) return;  // nothing follows, so one key is enough
    const int entries = static_cast<int>(ColourCount(bitCount));
    for (int i = 0; i < entries; ++i) WritePaletteLine(i, filePalette[static_cast<size_t>(i)]);
    ReadCommandKey();
}

void ShowColorMapValues() {
    TextReader file;
    file.Open(settings.colorMapName);
    const ColourMap map = ReadColourMap(file.Text());
    for (size_t i = 0; i < map.entries.size(); ++i) {
        const Rgb8 colour = map.entries[i];
        // Listed, not shown: the display and the reserved byte stay as they were.
        PaletteEntry& entry = screenPalette[i];
        entry.red = colour.r;
        entry.green = colour.g;
        entry.blue = colour.b;
        Write("Col:");
        WriteInt(static_cast<long long>(i));
        Write(" R:");
        WriteInt(colour.r);
        Write(" G:");
        WriteInt(colour.g);
        Write(" B:");
        WriteInt(colour.b);
        WriteLn();
    }
    // The entries before a malformed number are listed before the program ends.
    if (map.malformed) file.FailOnNumber();
    file.Close();
    ReadCommandKey();
}

}  // namespace molvex
