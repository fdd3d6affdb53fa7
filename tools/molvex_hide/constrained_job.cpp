#include "tools/molvex_hide/constrained_job.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "image/colour_reduction.h"
#include "image/image_error.h"
#include "image/pattern_reader.h"
#include "image/pattern_scaling.h"
#include "image/picture_reader.h"
#include "image/picture_writers.h"
#include "image/temp_files.h"
#include "stereo/depth_rows.h"
#include "stereo/parallel_rows.h"
#include "stereo/random_dots.h"
#include "stereo/read_ahead_depth_rows.h"
#include "stereo/viewing_model.h"
#include "tools/molvex_hide/job_failure.h"
#include "tools/molvex_hide/output_clash.h"
#include "tools/molvex_hide/palette_choice.h"
#include "tools/molvex_hide/separations.h"

namespace molvex::cli {

namespace {

// Measured on a 1920 x 1080 stereogram, whose synthesis takes some 20 ms: the 24-bit
// picture takes 86 ms at level 1 (1.06 MB), 107 ms at 3, 289 ms at 6 (0.83 MB) and
// 711 ms at 9; the palette one 10 ms at 1 (240 KB), 11 ms at 3, 27 ms at 6 (178 KB)
// and 34 ms at 9. Past level 1 the writing alone would outlast the rest of the run.
constexpr int kPngZlibLevel = 1;
constexpr double kMetresPerInch = stereo::kMillimetresPerInch / 1000;
constexpr image::ReadLimits kPictureLimits{16384, 16384};
// Rows of depth decoded ahead per thread building rows: the synthesis takes a few at a
// time on each, and the ring must hold enough that none waits while the file is read.
constexpr int32_t kRowsAheadPerThread = 8;

image::Resolution ResolutionFor(const HideOptions& options, image::Resolution depthMap) {
    if (!options.dpi) return depthMap;
    const auto perMetre = static_cast<int32_t>(std::lround(*options.dpi / kMetresPerInch));
    return {perMetre, perMetre};
}

// The pattern the synthesis gets, in the colours --palette chooses: the dots, or the
// file's pattern scaled to the far separation when that is not its width. A pixel
// no link reaches shows the pattern's own column x mod its width, so a pattern as
// wide as the repeat keeps the background steady. Dots are drawn as wide as the
// picture instead: a free pixel on a near surface past a step then shows fresh
// dots, where dots tiled at the far separation would repeat the far wall's and
// read as far (measured: stacked text 0.891 to 0.896, gears 0.965 to 0.971 within
// 1 px on the quality benchmark, the same on seeds 1 to 4). Their rows repeat after
// kDotRows, which no eye sees in random dots and which holds the pattern to a few
// megabytes however tall the picture.
constexpr int32_t kDotRows = 256;

image::IndexedImage PatternFor(const HideOptions& options, uint32_t seed,
                               const ConstrainedPattern& pattern, double farSeparation,
                               int32_t pictureWidth, int32_t height, BatchServices& services) {
    image::IndexedImage chosen;
    const auto width = std::max<int32_t>(1, static_cast<int32_t>(std::lround(farSeparation)));
    if (pattern.dots) {
        chosen = stereo::RandomDots(pattern.dots, std::max(width, pictureWidth),
                                    std::min(height, kDotRows), seed);
    } else if (width != pattern.picture.indices.Width()) {
        chosen = image::ScaledPattern(pattern.picture, width, height);
    } else {
        chosen = pattern.picture;
    }
    chosen.palette = ChosenPalette(options, seed, chosen.palette, services);
    return chosen;
}

// On more than one thread the file is decoded on a thread of its own while the rows
// are built; on one, everything stays on it.
std::unique_ptr<stereo::DepthRows> OpenDepthRows(const std::string& depth,
                                                 const HideOptions& options) {
    std::unique_ptr<stereo::DepthRows> rows = stereo::OpenDepthMap(
        depth, options.nearBlack ? stereo::NearEnd::kBlack : stereo::NearEnd::kWhite,
        kPictureLimits);
    const int threads = stereo::ThreadCount(options.threads);
    if (threads == 1) return rows;
    return std::make_unique<stereo::ReadAheadDepthRows>(std::move(rows),
                                                        kRowsAheadPerThread * threads);
}

void RefuseMissingColourMap(const HideOptions& options) {
    if (options.palette != PaletteChoice::kColourMap) return;
    std::FILE* file = std::fopen(options.colourMapFile.c_str(), "rb");
    if (!file) Refuse(options.colourMapFile + ": cannot open: " + std::strerror(errno));
    std::fclose(file);
}

// The synthesis's result as the file holds it: indices in the chosen palette, full
// colour, or full colour reduced to a palette. Random dots stay a palette picture:
// their averages are few colours.
void ReduceIfAsked(stereo::Stereogram& made, const HideOptions& options, bool dots,
                   const std::string& output) {
    if (made.colour.Empty() || !(options.colours || dots)) return;
    made.indexed = image::ReduceColours(made.colour.View(), output);
    made.colour = {};
}

void WritePicture(const std::string& path, bool png, stereo::Stereogram& made,
                  image::Resolution resolution) {
    if (made.colour.Empty()) {
        made.indexed.resolution = resolution;
        png ? image::WritePng(path, made.indexed, {kPngZlibLevel, resolution})
            : image::WriteBmp(path, made.indexed);
    } else {
        png ? image::WritePng(path, made.colour, {kPngZlibLevel, resolution})
            : image::WriteBmp(path, made.colour, resolution);
    }
}

image::RgbImage ColoursOf(const stereo::Stereogram& made) {
    if (!made.colour.Empty()) return made.colour;
    const image::IndexedImage& indexed = made.indexed;
    image::RgbImage colours(indexed.indices.Width(), indexed.indices.Height());
    for (size_t i = 0; i < colours.Pixels().size(); ++i) {
        colours.Pixels()[i] = indexed.palette.colours[indexed.indices.Pixels()[i]];
    }
    return colours;
}

}  // namespace

ConstrainedPattern LoadConstrainedPattern(const std::string& path, int dots) {
    ConstrainedPattern pattern;
    pattern.dots = dots;
    if (dots) return pattern;
    pattern.path = path;
    try {
        pattern.picture = image::ReadPattern(path);
    } catch (const image::ImageError& error) {
        Refuse(error.what());
    }
    return pattern;
}

ConstrainedPicture MakeConstrainedFile(const HideOptions& options, uint32_t seed,
                                       const std::string& depth, const ConstrainedPattern& pattern,
                                       const std::string& output, BatchServices& services,
                                       bool keepColours) {
    const bool map = options.palette == PaletteChoice::kColourMap;
    RefuseOutputOverInput(output, {{depth, "depth image"},
                                   {pattern.path, "pattern"},
                                   {map ? options.colourMapFile : "", "colour map"}});
    RefuseMissingColourMap(options);
    ConstrainedPicture picture;
    try {
        image::Resolution resolution;
        {
            const image::PictureReader header(depth, kPictureLimits);
            resolution = header.Info().resolution;
        }
        const std::unique_ptr<stereo::DepthRows> rows = OpenDepthRows(depth, options);
        picture.width = rows->Width();
        picture.height = rows->Height();
        const double far = FarSeparation(options, pattern);
        if (far > picture.width) {
            Refuse(depth + ": " + std::to_string(picture.width) +
                   " pixels wide, narrower than the repeat width of " + FormatPixels(far));
        }
        if (far < 1) Refuse(depth + ": a repeat width below 1 pixel cannot be drawn");
        const image::IndexedImage chosen =
            PatternFor(options, seed, pattern, far, picture.width, picture.height, services);

        stereo::SynthesisSettings settings;
        settings.model = {far, options.depthOfField};
        settings.oversample = options.oversample;
        settings.threads = options.threads;
        settings.crossEyed = options.crossEyed;
        stereo::Stereogram made = stereo::SynthesizeConstrained(*rows, chosen, settings);
        ReduceIfAsked(made, options, pattern.dots != 0, output);
        image::WriteAtomically(output, [&](const std::string& temporary) {
            WritePicture(temporary, NamesPng(output), made, ResolutionFor(options, resolution));
        });
        picture.model = settings.model;
        picture.oversample = settings.oversample;
        picture.stats = made.stats;
        if (keepColours) picture.colours = ColoursOf(made);
    } catch (const image::ImageError& error) {
        Refuse(error.what());
    }
    return picture;
}

}  // namespace molvex::cli
