#include "tools/molvex_hide/constrained_job.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "depth/depth_source.h"
#include "image/image_error.h"
#include "image/output_file.h"
#include "image/pattern_reader.h"
#include "image/pattern_scaling.h"
#include "image/picture_reader.h"
#include "image/picture_writers.h"
#include "stereo/depth_rows.h"
#include "stereo/parallel_rows.h"
#include "stereo/random_dots.h"
#include "stereo/read_ahead_depth_rows.h"
#include "stereo/reduced_stereogram.h"
#include "stereo/viewing_model.h"
#include "tools/common/failure.h"
#include "tools/common/synthesis_values.h"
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
                               int32_t pictureWidth, int32_t height) {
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
    chosen.palette = ChosenPalette(options, seed, chosen.palette);
    return chosen;
}

// On more than one thread the file is decoded on a worker of its own while the rows
// are built; on one, everything stays on it.
std::unique_ptr<stereo::DepthRows> OpenDepthRows(std::unique_ptr<image::PictureReader> reader,
                                                 const HideOptions& options) {
    std::unique_ptr<stereo::DepthRows> rows = stereo::OpenDepthMap(
        std::move(reader), options.nearBlack ? stereo::NearEnd::kBlack : stereo::NearEnd::kWhite);
    const int threads = stereo::ThreadCount(options.threads);
    if (threads == 1) return rows;
    return std::make_unique<stereo::ReadAheadDepthRows>(std::move(rows),
                                                        kRowsAheadPerThread * threads);
}

// The rows as the synthesis takes them, each one told, of as many readings of the
// map as it takes; going back to the top begins the reading again.
class CountedDepthRows : public stereo::DepthRows {
  public:
    CountedDepthRows(std::unique_ptr<stereo::DepthRows> rows, const RowsTaken& taken)
        : rows_(std::move(rows)), taken_(taken) {}
    int32_t Width() const override { return rows_->Width(); }
    int32_t Height() const override { return rows_->Height(); }
    void Read(float* z) override {
        rows_->Read(z);
        taken_(++done_, rows_->Height() * readings_);
    }
    bool Rewindable() const override { return rows_->Rewindable(); }
    void Rewind() override {
        rows_->Rewind();
        done_ -= done_ % rows_->Height();
    }
    void Expect(int readings) { readings_ = readings; }

  private:
    std::unique_ptr<stereo::DepthRows> rows_;
    const RowsTaken& taken_;
    int32_t done_ = 0;
    int readings_ = 1;
};

void RefuseMissingColourMap(const HideOptions& options) {
    if (options.palette != PaletteChoice::kColourMap) return;
    std::FILE* file = std::fopen(options.colourMapFile.c_str(), "rb");
    if (!file) Fail(options.colourMapFile + ": cannot open: " + std::strerror(errno));
    std::fclose(file);
}

// Whether the synthesis's full colour (oversampled) goes into the file reduced to a
// palette. Random dots stay a palette picture: their averages are few colours.
bool Reduces(const HideOptions& options, bool dots) {
    return options.oversample > 1 && (options.colours || dots);
}

// The picture reduced to a palette, handed to the writer row by row, and kept in
// full colour in colours when that is not empty. A bitmap's rows go bottom first,
// and the reduced picture's cost least from the top: its indices are held, as many
// bytes as the file.
void WriteReduced(image::ByteSink& sink, bool png, stereo::ReducedStereogram& reduced,
                  image::Resolution resolution, image::RgbImage& colours) {
    const int32_t width = reduced.Width(), height = reduced.Height();
    const auto mapRow = [&](int32_t y, uint8_t* row) {
        reduced.MapRow(y, row);
        if (colours.Empty()) return;
        image::Rgb8* kept = colours.Row(y);
        for (int32_t x = 0; x < width; ++x) kept[x] = reduced.Colours().colours[row[x]];
    };
    if (png) {
        image::WritePalettePngRows(sink, width, height, reduced.Colours(),
                                   {kPngZlibLevel, resolution}, mapRow);
        return;
    }
    image::Image<uint8_t> indices(width, height, image::Unfilled{});
    for (int32_t y = 0; y < height; ++y) mapRow(y, indices.Row(y));
    image::WritePaletteBmpRows(
        sink, width, height, reduced.Colours(), resolution,
        [&](int32_t y, uint8_t* row) { std::copy_n(indices.Row(y), width, row); });
}

// The synthesis's result as the file holds it: indices in the chosen palette or full
// colour.
void WritePicture(image::ByteSink& sink, bool png, stereo::Stereogram& made,
                  image::Resolution resolution) {
    if (made.colour.Empty()) {
        made.indexed.resolution = resolution;
        png ? image::WritePng(sink, made.indexed, {kPngZlibLevel, resolution})
            : image::WriteBmp(sink, made.indexed);
    } else {
        png ? image::WritePng(sink, made.colour, {kPngZlibLevel, resolution})
            : image::WriteBmp(sink, made.colour, resolution);
    }
}

// The picture as written, in full colour.
image::RgbImage ColoursOf(stereo::Stereogram& made) {
    if (!made.colour.Empty()) return std::move(made.colour);
    const image::IndexedImage& indexed = made.indexed;
    image::RgbImage colours(indexed.indices.Width(), indexed.indices.Height());
    for (size_t i = 0; i < colours.Pixels().size(); ++i) {
        colours.Pixels()[i] = indexed.palette.colours[indexed.indices.Pixels()[i]];
    }
    return colours;
}

}  // namespace

// Depth drawn from text or a model is made whole, on every thread, before the rows.
std::unique_ptr<stereo::DepthRows> OpenDepthOperand(const std::string& depth,
                                                    const HideOptions& options,
                                                    image::ReadLimits limits) {
    depth::SourceSettings settings = options.source;
    settings.threads = options.threads;
    return depth::OpenDepth(depth, settings,
                            options.nearBlack ? stereo::NearEnd::kBlack : stereo::NearEnd::kWhite,
                            limits);
}

ConstrainedPattern LoadConstrainedPattern(const std::string& path, int dots) {
    ConstrainedPattern pattern;
    pattern.dots = dots;
    if (dots) return pattern;
    pattern.path = path;
    try {
        pattern.picture = image::ReadPattern(path);
    } catch (const image::ImageError& error) {
        Fail(error.what());
    }
    return pattern;
}

ConstrainedPicture MakeConstrainedFile(const HideOptions& options, uint32_t seed,
                                       const std::string& depth,
                                       std::unique_ptr<image::PictureReader> opened,
                                       const ConstrainedPattern& pattern, const std::string& output,
                                       bool keep, const RowsTaken& rowsTaken) {
    const bool map = options.palette == PaletteChoice::kColourMap;
    RefuseOutputOverInput(output, {{depth, "depth image"},
                                   {pattern.path, "pattern"},
                                   {map ? options.colourMapFile : "", "colour map"}});
    RefuseMissingColourMap(options);
    ConstrainedPicture picture;
    try {
        image::Resolution resolution;
        std::unique_ptr<stereo::DepthRows> rows;
        if (depth::IsDepthSource(depth)) {
            rows = OpenDepthOperand(depth, options, kPictureLimits);
        } else {
            if (opened) {
                opened->Require(kPictureLimits);
            } else {
                opened = std::make_unique<image::PictureReader>(depth, kPictureLimits);
            }
            resolution = opened->Info().resolution;
            rows = OpenDepthRows(std::move(opened), options);
        }
        CountedDepthRows* counted = nullptr;
        if (rowsTaken) {
            rows = std::make_unique<CountedDepthRows>(std::move(rows), rowsTaken);
            counted = static_cast<CountedDepthRows*>(rows.get());
        }
        picture.width = rows->Width();
        picture.height = rows->Height();
        const double far = FarSeparation(options, pattern);
        if (std::string refusal = RepeatWidthRefusal(depth, picture.width, far); !refusal.empty()) {
            Fail(refusal);
        }
        const image::IndexedImage chosen =
            PatternFor(options, seed, pattern, far, picture.width, picture.height);

        stereo::SynthesisSettings settings;
        settings.model = {far, options.depthOfField};
        settings.oversample = options.oversample;
        settings.threads = options.threads;
        settings.crossEyed = options.crossEyed;
        // The report measures the separations of the very depths drawn.
        std::optional<stereo::KeptDepthRows> kept;
        if (keep) kept.emplace(*rows);
        stereo::DepthRows& depthRows = kept ? static_cast<stereo::DepthRows&>(*kept) : *rows;
        const bool png = WritesPng(options, output);
        if (Reduces(options, pattern.dots != 0)) {
            // Rows read again from those kept are not counted.
            if (counted && !keep) counted->Expect(stereo::ReducedStereogram::Readings(depthRows));
            stereo::ReducedStereogram reduced(depthRows, chosen, settings, output);
            if (keep) picture.colours = image::RgbImage(picture.width, picture.height);
            image::WriteOutput(output, [&](image::ByteSink& sink) {
                WriteReduced(sink, png, reduced, ResolutionFor(options, resolution),
                             picture.colours);
            });
            picture.stats = reduced.Stats();
        } else {
            stereo::Stereogram made = stereo::SynthesizeConstrained(depthRows, chosen, settings);
            image::WriteOutput(output, [&](image::ByteSink& sink) {
                WritePicture(sink, png, made, ResolutionFor(options, resolution));
            });
            picture.stats = made.stats;
            if (keep) picture.colours = ColoursOf(made);
        }
        picture.model = settings.model;
        picture.oversample = settings.oversample;
        if (keep) picture.depth = kept->Take();
    } catch (const image::ImageError& error) {
        Fail(error.what());
    }
    return picture;
}

}  // namespace molvex::cli
