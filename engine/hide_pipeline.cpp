#include "engine/hide_pipeline.h"

#include <algorithm>
#include <cstdint>

#include "bitmap/bitmap_format.h"
#include "bitmap/row_reader.h"
#include "bitmap/viewer.h"
#include "engine/hide_checks.h"
#include "engine/hide_output.h"
#include "engine/recolour_loop.h"
#include "engine/row_synthesis.h"
#include "palette/palette_store.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "ui/settings.h"

namespace molvex {

namespace {

constexpr int kCaptionColour = 100;
constexpr int kGuideMarkColour = 15;
constexpr int kSolidFill = 1;
constexpr char kCaption[] = " MOLVEX v2.0";

int CaptionSize(int videoMode) {
    switch (videoMode) {
        case 0:
            return 2;
        case 4:
        case 6:
            return 5;
        default:
            return 4;
    }
}

// 91% of the height, halves rounded up.
int CaptionTop(int32_t height) {
    const int64_t scaled = 91LL * height + 50;
    return static_cast<int>(scaled >= 0 ? scaled / 100 : -((-scaled + 99) / 100));
}

// The bottom fifth of the picture: the caption reaches the file only through these rows.
bool InCaptionBand(int32_t y, int32_t height) {
    return y >= 4LL * height / 5 + 1;
}

// Synthesis reads one byte per pixel; run-length rows already are.
void UnpackIfPacked(const BitmapInfoHeader& info) {
    if (info.biCompression == 0) UnpackRow(info.biBitCount, info.biWidth);
}

// The pattern's rows repeat from its bottom row once its file or its coded bitmap
// has ended, so a pattern row is always a row of the pattern.
void ReadPatternRow(ByteFile& file, int32_t offBits, const BitmapInfoHeader& info) {
    if (file.Eof()) file.Seek(offBits);
    ReadBitmapRow(file, info);
    if (file.Carry().endOfBitmap) {
        file.Seek(offBits);  // also forgets what the decoder carried
        ReadBitmapRow(file, info);
    }
    UnpackIfPacked(info);
}

// Past the end of a coded depth image the picture is flat background, rather than
// whatever the pattern row left in the buffer.
void ReadDepthRow(ByteFile& file, const BitmapInfoHeader& info) {
    ReadBitmapRow(file, info);
    if (file.Carry().endOfBitmap) {
        std::fill_n(rowBuffer.begin(), info.biWidth, uint8_t{0});
        return;
    }
    UnpackIfPacked(info);
}

SynthesisParams ParamsFor(int32_t width, int32_t patternWidth) {
    SynthesisParams params;
    params.width = width;
    params.repeat = settings.repeatScale;
    params.patternWidth = patternWidth;
    params.zScale = settings.zScale;
    params.invert = settings.hideType == "INVERT";
    params.symmetry = ParseSymmetry(settings.symmetry);
    return params;
}

}  // namespace

void StampCaption() {
    SetColor(kCaptionColour);
    SetTextStyle(0, 0, CaptionSize(settings.videoMode));
    OutTextXY(0, CaptionTop(currentHeader.info.biHeight), kCaption);
}

void DrawGuideMarks() {
    const int32_t width = currentHeader.info.biWidth;
    const int32_t height = currentHeader.info.biHeight;
    const int halfRepeat = settings.repeatScale / 2;
    SetFillStyle(kSolidFill, kGuideMarkColour);
    PieSlice(width / 2 + halfRepeat, height / 20, 80, 100, height / 20);
    PieSlice(width / 2 - halfRepeat, height / 20, 80, 100, height / 20);
}

void HideImage(const std::string& inputName, const std::string& patternName,
               const std::string& outputName) {
    // Everything that would stop the run is refused here, before graphics starts
    // and before the output is created.
    if (std::string reason = HideRefusal(inputName, patternName, outputName); !reason.empty()) {
        ShowRefusal(reason);
        return;
    }
    if (!ShowBitmap(inputName)) return;

    ByteFile depthFile;
    ByteFile patternFile;
    ByteFile outputFile;
    depthFile.Open(inputName);
    patternFile.Open(patternName);
    outputFile.Create(outputName);
    ReadFileHeader(depthFile, currentHeader.file);
    ReadFileHeader(patternFile, patternHeader.file);
    ReadInfoHeader(depthFile, currentHeader.info);
    ReadInfoHeader(patternFile, patternHeader.info);

    // Decoding follows the files' own headers; the rest of the program sees the
    // 8-bit picture the run makes.
    const ImageHeader depth = currentHeader;
    const BitmapInfoHeader patternInfo = patternHeader.info;
    const int32_t width = depth.info.biWidth;
    const int32_t height = depth.info.biHeight;
    currentHeader.info.biBitCount = 8;
    currentHeader.file.bfSize = OutputHeaderFor(depth, height).file.bfSize;

    WriteOutputHeaders(outputFile, OutputHeaderFor(depth, height));
    ReadPalette(patternFile, patternInfo, filePalette);
    depthFile.Seek(depth.file.bfOffBits);
    patternFile.Seek(patternHeader.file.bfOffBits);
    outputFile.Seek(kFullPaletteOffBits);

    SynthesisRows rows;
    rows.Prepare(ParamsFor(width, patternInfo.biWidth));
    int32_t rowsMade = 0;
    for (int32_t y = height - 1; y >= 0 && !settings.abortRequested; --y) {
        ReadPatternRow(patternFile, patternHeader.file.bfOffBits, patternInfo);
        rows.FillLinkRow();
        ReadDepthRow(depthFile, depth.info);
        PutPixel(y / 4, 0, y % 256);
        rows.SynthesizeRow(y, false);
        PutPixelRow(y, rowBuffer.data(), width);
        if (InCaptionBand(y, height)) {
            StampCaption();
            // Where the picture is wider or taller than the mode, the synthesised
            // value stays: the screen never held those pixels.
            GetPixelRow(y, rowBuffer.data(), width);
        }
        WriteOutputRow(outputFile, width);
        ++rowsMade;
        PollAbortKey();
    }

    depthFile.Close();
    patternFile.Close();
    settings.abortRequested = false;
    // After Escape the file holds only the bottom rows; its headers will say so,
    // while the screen (and the guide marks) keep the whole picture's height.
    const ImageHeader output = OutputHeaderFor(depth, rowsMade);
    currentHeader.file.bfSize = output.file.bfSize;

    DrawGuideMarks();
    RecolourLoop();

    outputFile.Seek(0);
    WriteOutputHeaders(outputFile, output);
    WriteOutputPalette(outputFile, screenPalette);
    outputFile.Close();
    CloseGraph();
    settings.outputReady = true;
}

}  // namespace molvex
