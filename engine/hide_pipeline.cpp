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
#include "platform/program_end.h"
#include "platform/status.h"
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

// Whether row y is stamped and read back. Only the rows the letters cross differ
// once read back; on the other band rows a stamp changes the screen alone.
bool StampsRow(HideScreen screen, bool caption, int32_t y, int32_t height) {
    if (!caption || !InCaptionBand(y, height)) return false;
    if (screen == HideScreen::kShown) return true;
    const int top = CaptionTop(height);
    return y >= top && y < top + 8 * CaptionSize(settings.videoMode);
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

// A file that no longer passes the checks it passed reads, for this run, as one
// whose bytes could not be read.
void RequireUnchangedKind(const std::string& name, const BitmapInfoHeader& info) {
    if (!RefusalReason(name, info).empty()) RuntimeError(dos::kDiskReadError, "reading " + name);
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

ImageHeader BuildHiddenRows(const std::string& inputName, const std::string& patternName,
                            const std::string& outputName, ByteFile& outputFile, HideScreen screen,
                            bool caption) {
    ByteFile depthFile;
    ByteFile patternFile;
    depthFile.Open(inputName);
    patternFile.Open(patternName);
    ReadFileHeader(depthFile, currentHeader.file);
    ReadFileHeader(patternFile, patternHeader.file);
    ReadInfoHeader(depthFile, currentHeader.info);
    ReadInfoHeader(patternFile, patternHeader.info);
    // The callers checked these files a moment ago; one saved anew since then is not
    // made into rows wider than the buffers, nor is the output emptied for it.
    RequireUnchangedKind(inputName, currentHeader.info);
    RequireUnchangedKind(patternName, patternHeader.info);
    outputFile.Create(outputName);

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
        const bool shown = screen == HideScreen::kShown;
        const bool stamped = StampsRow(screen, caption, y, height);
        if (shown) PutPixel(y / 4, 0, y % 256);
        rows.SynthesizeRow(y, false);
        if (shown || stamped) PutPixelRow(y, rowBuffer.data(), width);
        if (stamped) {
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
    return output;
}

void CompleteHiddenFile(ByteFile& outputFile, const ImageHeader& header) {
    outputFile.Seek(0);
    WriteOutputHeaders(outputFile, header);
    WriteOutputPalette(outputFile, screenPalette);
    outputFile.Close();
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
    // The mode menu waited for the user, who may have saved either file anew.
    if (std::string reason = HideRefusal(inputName, patternName, outputName); !reason.empty()) {
        CloseGraph();
        ShowRefusal(reason);
        return;
    }

    ByteFile outputFile;
    ShowStatus("Making " + outputName + std::string(kEscapeStops));
    const ImageHeader output = BuildHiddenRows(inputName, patternName, outputName, outputFile);
    DrawGuideMarks();
    RecolourLoop();
    CompleteHiddenFile(outputFile, output);
    CloseGraph();
    settings.outputReady = true;
}

}  // namespace molvex
