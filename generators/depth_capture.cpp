// G then I: one of the standard shapes, read back from the screen pixel by pixel
// into "MOLVEX.BMP", which becomes the input (depth) file.

#include "bitmap/bitmap_format.h"
#include "engine/recolour_loop.h"
#include "generators/generators.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "ui/menus.h"
#include "ui/settings.h"

namespace molvex {

namespace {

constexpr int kCaptionColour = 12;
constexpr int kCaptionY = 20;

void SetScreenSizedHeader() {
    SetDefaultHeader();
    BitmapInfoHeader& info = currentHeader.info;
    info.biWidth = GetMaxX() + 1;
    info.biHeight = GetMaxY() + 1;
    info.biSizeImage = info.biWidth * info.biHeight;
    currentHeader.file.bfSize = currentHeader.file.bfOffBits + info.biSizeImage;
}

// Bottom row first, as the bitmap format stores rows. The progress mark goes on the
// screen only after its row is in the file, so it never reaches the picture.
void CaptureScreenRows(ByteFile& file) {
    const int width = currentHeader.info.biWidth;
    for (int y = currentHeader.info.biHeight - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) rowBuffer[x] = static_cast<uint8_t>(GetPixel(x, y));
        file.Write(rowBuffer.data(), static_cast<size_t>(width));
        PutPixel(0, y, y % 256);
    }
}

}  // namespace

void GenerateDepthFile() {
    StartGraphics();
    settings.inputName = "MOLVEX.BMP";
    ByteFile file;
    file.Create(settings.inputName);
    SetScreenSizedHeader();
    WriteGeneratedHeaders(file);

    DrawStandardShape();
    CaptureScreenRows(file);

    SetColor(kCaptionColour);
    SetTextStyle(0, 0, 1);
    SetTextJustify(1, 1);
    OutTextXY(GetMaxX() / 2, kCaptionY, "File saved as MOLVEX.BMP");

    RecolourLoop();
    WriteScreenPalette(file);
    file.Close();
    CloseGraph();
}

}  // namespace molvex
