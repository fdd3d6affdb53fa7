#include "bitmap/viewer.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "bitmap/bitmap_format.h"
#include "bitmap/row_reader.h"
#include "palette/palette_store.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "platform/status.h"
#include "ui/menus.h"
#include "ui/settings.h"

namespace molvex {

namespace {

constexpr int kEscapeKey = 27;

// Rows are drawn whole, one index per pixel. 4-bit rows draw 2 * (width div 2)
// pixels, the high half of each byte the left one; 1-bit rows 8 * (width div 8), the
// top bit the leftmost: an odd last pixel, or the last width mod 8, are not drawn.
void DrawRow(const BitmapInfoHeader& info, int y) {
    std::array<uint8_t, kRowBufferSize> pixels;
    int count = 0;
    switch (info.biBitCount) {
        case 8:
            PutPixelRow(y, rowBuffer.data(), std::min(info.biWidth, kRowBufferSize));
            return;
        case 4:
            for (int32_t j = 0; j < info.biWidth / 2; ++j) {
                pixels[count++] = rowBuffer[j] >> 4;
                pixels[count++] = rowBuffer[j] & 0x0F;
            }
            break;
        case 1:
            for (int32_t j = 0; j < info.biWidth / 8; ++j) {
                for (int p = 0; p < 8; ++p) pixels[count++] = (rowBuffer[j] >> (7 - p)) & 1;
            }
            break;
        default:
            return;
    }
    PutPixelRow(y, pixels.data(), count);
}

}  // namespace

void ShowRefusal(const std::string& message) {
    ClrScr();
    WriteLn(message);
    WriteLn();
    WriteLn("Press any key to return to the menu");
    ReadCommandKey();
}

void PollAbortKey() {
    if (!KeyPressed()) return;
    const int key = ReadKey();
    if (key == kEscapeKey) {
        settings.abortRequested = true;
    } else if (key == 0) {
        ReadKey();  // the scan code of an extended key belongs to it
    }
}

bool ShowBitmap(const std::string& name) {
    ByteFile file;
    file.Open(name);
    ReadFileHeader(file, currentHeader.file);
    ReadInfoHeader(file, currentHeader.info);
    // Refused before graphics starts, so the message is seen on the text screen.
    if (const std::string reason = RefusalReason(name, currentHeader.info); !reason.empty()) {
        file.Close();
        ShowRefusal(reason);
        return false;
    }
    ReadPalette(file, currentHeader.info, filePalette);
    file.Seek(currentHeader.file.bfOffBits);

    StartGraphics();

    // Stopping after biHeight rows keeps the drawing (and the progress dot) off
    // negative rows when a file carries data behind its top row.
    const BitmapInfoHeader info = currentHeader.info;
    ShowStatus("Drawing " + name + std::string(kEscapeStops));
    for (int32_t y = info.biHeight - 1; y >= 0; --y) {
        if (file.Eof() || settings.abortRequested) break;
        ReadBitmapRow(file, info);
        // A coded bitmap may end before its top row; the rows above are left blank.
        if (file.Carry().endOfBitmap) break;
        PutPixel(y / 4, 0, y % 256);
        DrawRow(info, y);
        PollAbortKey();
    }

    ShowStatus("");
    file.Close();
    settings.abortRequested = false;
    return true;
}

}  // namespace molvex
