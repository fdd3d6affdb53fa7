// G then P: a 100 x 100 pattern "RURADIZU.BMP", a colour ramp across each row with
// row-dependent noise, which becomes the pattern at its full width.

#include <cstdint>

#include "bitmap/bitmap_format.h"
#include "engine/recolour_loop.h"
#include "generators/generators.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "platform/random.h"
#include "ui/menus.h"
#include "ui/settings.h"

namespace molvex {

namespace {

constexpr int kPatternSize = 100;
constexpr int32_t kPatternPixels = kPatternSize * kPatternSize;

void SetPatternHeader() {
    SetDefaultHeader();
    currentHeader.file.bfSize = kFullPaletteOffBits + kPatternPixels;
    currentHeader.info.biWidth = kPatternSize;
    settings.maxRepeat = kPatternSize;
    settings.repeatScale = kPatternSize;
    currentHeader.info.biHeight = kPatternSize;
    currentHeader.info.biSizeImage = kPatternPixels;
    // The new file is the pattern now, so its header is the pattern's header too.
    patternHeader = currentHeader;
}

// Row n falls by one colour per column from 50, plus five equally likely steps of
// (50 - n): the noise vanishes in row 50 and is largest at the top and bottom.
uint8_t PatternValue(int n, int i, int r) {
    const int32_t dividend = (r - 2) * (50 - n) + ((50 - i) + 1024);
    return static_cast<uint8_t>(dividend % 256);
}

// Bottom row first, on the screen from the middle row down, so screen and file
// show the same picture. One random number per pixel, in loop order.
void WritePatternRows(ByteFile& file) {
    const int top = GetMaxY() / 2;
    for (int n = kPatternSize - 1; n >= 0; --n) {
        for (int i = 0; i < kPatternSize; ++i) {
            const int r = Random(5);
            rowBuffer[i] = PatternValue(n, i, r);
            PutPixel(i, top + n, rowBuffer[i]);
        }
        file.Write(rowBuffer.data(), kPatternSize);
    }
}

}  // namespace

void GeneratePatternFile() {
    StartGraphics();
    OutTextXY(0, 0, "Generating Pattern File RURADIZU.BMP");
    settings.patternName = "RURADIZU.BMP";
    ByteFile file;
    file.Create(settings.patternName);
    SetPatternHeader();
    WriteGeneratedHeaders(file);
    WritePatternRows(file);

    RecolourLoop();
    WriteScreenPalette(file);
    file.Close();
    CloseGraph();
}

}  // namespace molvex
