#include "bitmap/viewer.h"

#include <cstdint>

#include "bitmap/bitmap_format.h"
#include "bitmap/row_reader.h"
#include "palette/palette_store.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "ui/menus.h"
#include "ui/settings.h"

namespace molvex {

namespace {

constexpr int kEscapeKey = 27;

// The high half of each byte is the left pixel; an odd last pixel has no pair and
// is not drawn.
void DrawFourBitRow(int y, int32_t width) {
    for (int32_t j = 0; j < width / 2; ++j) {
        PutPixel(2 * j, y, rowBuffer[j] >> 4);
        PutPixel(2 * j + 1, y, rowBuffer[j] & 0x0F);
    }
}

// The most significant bit is the leftmost pixel; only whole bytes are drawn, so the
// last width mod 8 pixels stay undrawn.
void DrawOneBitRow(int y, int32_t width) {
    for (int32_t j = 0; j < width / 8; ++j) {
        for (int p = 0; p < 8; ++p) PutPixel(8 * j + p, y, (rowBuffer[j] >> (7 - p)) & 1);
    }
}

void DrawEightBitRow(int y, int32_t width) {
    for (int32_t x = 0; x < width; ++x) PutPixel(x, y, rowBuffer[x]);
}

void DrawRow(const BitmapInfoHeader& info, int y) {
    switch (info.biBitCount) {
        case 8:
            DrawEightBitRow(y, info.biWidth);
            break;
        case 4:
            DrawFourBitRow(y, info.biWidth);
            break;
        case 1:
            DrawOneBitRow(y, info.biWidth);
            break;
        default:
            break;
    }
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
    for (int32_t y = info.biHeight - 1; y >= 0; --y) {
        if (file.Eof() || settings.abortRequested) break;
        ReadBitmapRow(file, info);
        // A coded bitmap may end before its top row; the rows above are left blank.
        if (file.Carry().endOfBitmap) break;
        PutPixel(y / 4, 0, y % 256);
        DrawRow(info, y);
        PollAbortKey();
    }

    file.Close();
    settings.abortRequested = false;
    return true;
}

}  // namespace molvex
