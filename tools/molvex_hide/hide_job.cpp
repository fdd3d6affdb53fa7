/*
 * Runs one classic hide from two prepared inputs to a committed output file. The engine takes its
 * work from the shared settings and knows files by their file-layer names, so the job resets that
 * state, fills it in and then calls the engine's steps in order. The finished bitmap lands either
 * in the output's temporary file or in memory, from where it is encoded as PNG or copied out
 * unchanged. The commit comes last, after every step that can fail.
 */
#include "tools/molvex_hide/hide_job.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "bitmap/bitmap_format.h"
#include "bitmap/palette_colours.h"
#include "engine/hide_checks.h"
#include "engine/hide_output.h"
#include "engine/hide_pipeline.h"
#include "image/image_error.h"
#include "image/output_file.h"
#include "image/picture_writers.h"
#include "palette/palette_store.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "platform/memory_files.h"
#include "platform/random.h"
#include "tools/common/failure.h"
#include "tools/molvex_hide/hide_inputs.h"
#include "tools/molvex_hide/run_ends.h"
#include "tools/molvex_hide/scratch_files.h"
#include "ui/menus.h"
#include "ui/program.h"
#include "ui/settings.h"

namespace molvex::cli {

namespace {

constexpr long long kMinRepeatScale = 30;

// Hands the mode from MakeHiddenFile to ChosenMode, which is given to the graphics start as a
// plain function and so can take no argument. It must be set before InitGraph.
int chosenMode = 0;

// The mode menu's place in the graphics start: here the mode is already chosen.
int ChosenMode() {
    settings.videoMode = static_cast<int16_t>(chosenMode);
    return chosenMode;
}

// The repeat width as the R dialog leaves it: at least 30, then at most the
// pattern's width, which wins below 30.
int16_t ClampedRepeat(long long typed) {
    // The order of the two limits matters. With a maxRepeat of 100, 10 becomes 30 and 500 becomes
    // 100; with a maxRepeat of 20, 10 is first raised to 30 and then cut to 20.
    if (typed < kMinRepeatScale) typed = kMinRepeatScale;
    if (typed > settings.maxRepeat) typed = settings.maxRepeat;
    return ClampToInt16(typed);
}

void ApplyPaletteChoice(const HideOptions& options) {
    switch (options.palette) {
        case PaletteChoice::kPattern:
            ApplyFilePalette();
            break;
        case PaletteChoice::kRandom:
            // The digit is a power of two: a randomDigit of 3 passes 8.
            RandomizePalette(1 << options.randomDigit);
            break;
        case PaletteChoice::kColourMap:
            LoadColorMap();
            break;
    }
}

// The finished bitmap's rows, top row first, as an 8-bit palette PNG in the colours
// the engine left.
void WritePngOf(const std::vector<uint8_t>& bitmap, const ImageHeader& header, image::ByteSink& png,
                const std::string& reportName) {
    const int32_t width = header.info.biWidth;
    const int32_t height = header.info.biHeight;
    const int64_t stride = OutputRowBytes(width);
    // The sum is the size of a whole bitmap. A shorter one would make the row copy below read past
    // the end of the vector.
    if (static_cast<int64_t>(bitmap.size()) < kFullPaletteOffBits + stride * height) {
        Fail(reportName + ": the picture was not made whole");
    }
    try {
        image::WritePalettePngRows(png, width, height, ColoursOf(screenPalette),
                                   {6, {header.info.biXPelsPerMeter, header.info.biYPelsPerMeter}},
                                   [&](int32_t y, uint8_t* row) {
                                       // Stored rows run from the bottom up: in a picture 3 rows
                                       // high, y = 0 is read from stored row 2 and y = 2 from
                                       // stored row 0. Only width bytes are copied, so padding
                                       // within the stride stays out of the PNG.
                                       const int64_t at =
                                           kFullPaletteOffBits + stride * (height - 1 - y);
                                       std::copy_n(bitmap.begin() + at, width, row);
                                   });
    } catch (const image::ImageError& error) {
        Fail(error.what());
    }
}

}  // namespace

void MakeHiddenFile(const HideOptions& options, uint32_t seed, const PreparedInput& depth,
                    const PreparedInput& pattern, const std::string& output,
                    BatchServices& services, const stereo::RowsTaken& rowsMade) {
    // Comes before the output is opened, so that a refused output is not touched.
    RefuseOutputOverHideInputs(options, depth.path, pattern.path, output);
    const bool png = WritesPng(options, output);
    std::optional<image::OutputFile> final;
    try {
        final.emplace(output);
    } catch (const image::ImageError& error) {
        // The job loop catches Failure and not ImageError, so image errors are turned into one
        // here and in the steps below.
        Fail(error.what());
    }
    // The file layer writes a bitmap by name: straight into the output's temporary
    // file when it has one, else into memory, whence it is encoded or handed on.
    const bool direct = !png && !final->InPlace();
    // Declared outside the run because its bytes are read after the engine has finished.
    const KeptInMemory bitmapInMemory =
        direct ? KeptInMemory{} : KeptInMemory("\\memory\\output.bmp", {});

    std::string colourMap;
    RefuseMissingColourMap(options);
    if (options.palette == PaletteChoice::kColourMap) {
        colourMap = FileLayerName(options.colourMapFile);
    }
    const std::string bitmapName =
        direct ? FileLayerName(final->TemporaryPath()) : bitmapInMemory.Name();
    // Each pair holds the name the engine sees and the name the user gave, so that messages can be
    // put back in the user's terms. The colour map's pair has an empty layer name unless a map was
    // chosen.
    const std::vector<std::pair<std::string, std::string>> names = {
        {depth.layerName, depth.path},
        {pattern.layerName, pattern.path},
        {bitmapName, output},
        {colourMap, options.colourMapFile}};

    ImageHeader made;
    RunReportingEnds(services, names, [&] {
        ResetProgramState();
        RegisterBGIdriver();
        Randomize(seed);
        settings.inputName = depth.layerName;
        settings.patternName = pattern.layerName;
        settings.outputName = bitmapName;
        settings.colorMapName = colourMap;
        settings.zScale = options.zScale;
        settings.symmetry = options.symmetry;
        settings.hideType = options.invert ? "INVERT" : "NORMAL";
        // Needs patternName to be set, and comes before the clamp, whose upper limit is the
        // pattern's width.
        ReadPatternWidth();
        if (options.repeat) settings.repeatScale = ClampedRepeat(*options.repeat);

        std::string reason = HideRefusal(settings.inputName, settings.patternName, bitmapName);
        if (!reason.empty()) {
            for (const auto& [layerName, shown] : names) {
                // An empty name would be found at every position, and a name equal to its
                // replacement needs no change.
                if (layerName.empty() || layerName == shown) continue;
                // The search goes on behind the inserted text. If a.bmp is shown as dir/a.bmp,
                // searching from the same place again would find the new text and never end.
                for (size_t at = reason.find(layerName); at != std::string::npos;
                     at = reason.find(layerName, at + shown.size())) {
                    reason.replace(at, layerName.size(), shown);
                }
            }
            Fail(reason);
        }

        const BitmapInfoHeader info = ReadImageHeaders(settings.inputName).info;
        chosenMode = options.mode.value_or(DefaultModeFor(info.biWidth, info.biHeight));
        InstallUserDriver("SVGA256", ChosenMode);
        int driver = 0, mode = 0;
        InitGraph(driver, mode, "");

        // The engine looks for Escape once after each row it writes: each look is a
        // row made.
        int32_t rowsDone = 0;
        if (rowsMade) {
            // The count is held at the height, so looks beyond the last row do no harm: with 200
            // rows, look 201 still reports 200.
            services.OnKeyLook(
                [&] { rowsMade(std::min(++rowsDone, info.biHeight), info.biHeight); });
        }
        ByteFile outputFile;
        made = BuildHiddenRows(settings.inputName, settings.patternName, settings.outputName,
                               outputFile, HideScreen::kUnseen, options.caption);
        // The palette is chosen after the rows are built and before the file is completed.
        // WritePngOf later takes its colours from the same screenPalette.
        ApplyPaletteChoice(options);
        CompleteHiddenFile(outputFile, made);
        CloseGraph();
    });
    services.OnKeyLook({});

    if (png) WritePngOf(bitmapInMemory.Bytes(), made, final->Sink(), output);
    if (!png && !direct) {
        const std::vector<uint8_t>& bytes = bitmapInMemory.Bytes();
        try {
            final->Sink().Write(bytes.data(), bytes.size());
        } catch (const image::ImageError& error) {
            Fail(error.what());
        }
    }
    try {
        final->Commit();
    } catch (const image::ImageError& error) {
        Fail(error.what());
    }
}

}  // namespace molvex::cli
