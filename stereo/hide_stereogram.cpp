#include "stereo/hide_stereogram.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "image/colour_reduction.h"
#include "image/output_file.h"
#include "image/pattern_scaling.h"
#include "image/picture_writers.h"
#include "stereo/parallel_rows.h"
#include "stereo/random_dots.h"
#include "stereo/read_ahead_depth_rows.h"
#include "stereo/reduced_stereogram.h"

namespace molvex::stereo {

namespace {

// Measured on a 1920 x 1080 stereogram, whose synthesis takes some 20 ms: the 24-bit
// picture takes 86 ms at level 1 (1.06 MB), 107 ms at 3, 289 ms at 6 (0.83 MB) and
// 711 ms at 9; the palette one 10 ms at 1 (240 KB), 11 ms at 3, 27 ms at 6 (178 KB)
// and 34 ms at 9. Past level 1 the writing alone would outlast the rest of the run.
constexpr int kPngZlibLevel = 1;
constexpr double kMetresPerInch = kMillimetresPerInch / 1000;
// Rows of depth decoded ahead per thread building rows: the synthesis takes a few at a
// time on each, and the ring must hold enough that none waits while the file is read.
constexpr int32_t kRowsAheadPerThread = 8;

image::Resolution ResolutionFor(const HideSettings& settings, image::Resolution depthMap) {
    if (!settings.dpi) return depthMap;
    const auto perMetre = static_cast<int32_t>(std::lround(*settings.dpi / kMetresPerInch));
    return {perMetre, perMetre};
}

// The pattern the synthesis gets, in the colours the palette setting chooses: the
// dots, or the file's pattern scaled to the far separation when that is not its
// width. A pixel no link reaches shows the pattern's own column x mod its width, so
// a pattern as wide as the repeat keeps the background steady. Dots are drawn as
// wide as the picture instead: a free pixel on a near surface past a step then shows
// fresh dots, where dots tiled at the far separation would repeat the far wall's and
// read as far (measured: stacked text 0.891 to 0.896, gears 0.965 to 0.971 within
// 1 px on the quality benchmark, the same on seeds 1 to 4). Their rows repeat after
// kDotRows, which no eye sees in random dots and which holds the pattern to a few
// megabytes however tall the picture.
constexpr int32_t kDotRows = 256;

// The pattern the synthesis gets, in the colours the palette setting chooses; a
// full-colour one (colours) when the settings keep it so, else indexed.
struct ChosenPattern {
    image::IndexedImage indexed;
    image::RgbImage colours;
};

ChosenPattern PatternFor(const HideSettings& settings, const HidePattern& pattern,
                         double farSeparation, int32_t pictureWidth, int32_t height,
                         const std::string& name) {
    ChosenPattern chosen;
    const auto width = std::max<int32_t>(1, static_cast<int32_t>(std::lround(farSeparation)));
    const bool fullColour = !pattern.colours.Empty() && !pattern.dots;
    if (fullColour && !settings.reduceColours &&
        settings.palette.choice == PaletteChoice::kPattern) {
        chosen.colours = width != pattern.colours.Width()
                             ? image::ScaledPattern(pattern.colours, width, height)
                             : pattern.colours;
        return chosen;
    }
    image::IndexedImage reduced;
    if (fullColour) reduced = image::ReduceColours(pattern.colours.View(), name);
    const image::IndexedImage& picture = fullColour ? reduced : pattern.picture;
    if (pattern.dots) {
        chosen.indexed = RandomDots(pattern.dots, std::max(width, pictureWidth),
                                    std::min(height, kDotRows), settings.seed);
    } else if (width != picture.indices.Width()) {
        chosen.indexed = image::ScaledPattern(picture, width, height);
    } else {
        chosen.indexed = picture;
    }
    chosen.indexed.palette = ChosenPalette(settings.palette, settings.seed, chosen.indexed.palette);
    return chosen;
}

}  // namespace

double FarSeparation(const HideSettings& settings, const HidePattern& pattern) {
    if (settings.eyeSeparationMm && settings.dpi) {
        return FarSeparationFor(*settings.eyeSeparationMm, *settings.dpi);
    }
    if (settings.repeatWidth) return *settings.repeatWidth;
    if (pattern.dots) return kDefaultDotsRepeat;
    return pattern.colours.Empty() ? pattern.picture.indices.Width() : pattern.colours.Width();
}

// On more than one thread the file is decoded on a worker of its own while the rows
// are built; on one, everything stays on it.
std::unique_ptr<DepthRows> OpenHideDepth(std::unique_ptr<image::PictureReader> reader, NearEnd near,
                                         int threads) {
    std::unique_ptr<DepthRows> rows = OpenDepthMap(std::move(reader), near);
    const int count = ThreadCount(threads);
    if (count == 1) return rows;
    return std::make_unique<ReadAheadDepthRows>(std::move(rows), kRowsAheadPerThread * count);
}

HiddenStereogram::HiddenStereogram(DepthRows& depth, const HidePattern& pattern,
                                   const HideSettings& settings, std::string name,
                                   image::Resolution resolution)
    : HiddenStereogram(depth, pattern, settings, std::move(name), resolution, Unmade{}) {
    if (!reduced_) Synthesize(depth);
}

HiddenStereogram::HiddenStereogram(DepthRows& depth, const HidePattern& pattern,
                                   const HideSettings& settings, std::string name,
                                   image::Resolution resolution, Unmade)
    : width_(depth.Width()),
      height_(depth.Height()),
      resolution_(ResolutionFor(settings, resolution)),
      kept_(settings.keepForMeasuring) {
    const double far = FarSeparation(settings, pattern);
    if (far > width_ || far < 1) {
        throw std::invalid_argument("the far separation must lie between 1 px and the width");
    }
    ChosenPattern chosen = PatternFor(settings, pattern, far, width_, height_, name);
    chosen_ = std::move(chosen.indexed);
    chosenColours_ = std::move(chosen.colours);
    settings_.model = {far, settings.depthOfField};
    settings_.oversample = settings.oversample;
    settings_.threads = settings.threads;
    settings_.crossEyed = settings.crossEyed;
    // A measurement takes the separations of the very depths drawn.
    if (kept_) keptRows_.emplace(depth);
    DepthRows& rows = keptRows_ ? static_cast<DepthRows&>(*keptRows_) : depth;
    // Full colour goes into the file reduced to a palette when asked; random dots
    // stay a palette picture, as their averages are few colours.
    if (settings.oversample > 1 && (settings.reduceColours || pattern.dots)) {
        reduced_.emplace(rows, Chosen(), settings_, std::move(name));
    }
}

void HiddenStereogram::Synthesize(DepthRows& depth) {
    DepthRows& rows = keptRows_ ? static_cast<DepthRows&>(*keptRows_) : depth;
    made_ = SynthesizeConstrained(rows, Chosen(), settings_);
    if (keptRows_) {
        depth_ = keptRows_->Take();
        keptRows_.reset();
    }
}

HiddenStereogram::HiddenStereogram(std::unique_ptr<DepthRows> depth, const HidePattern& pattern,
                                   const HideSettings& settings, std::string name,
                                   image::Resolution resolution)
    : HiddenStereogram(*depth, pattern, settings, std::move(name), resolution) {
    ownedDepth_ = std::move(depth);
}

PatternView HiddenStereogram::Chosen() const {
    if (!chosenColours_.Empty()) return chosenColours_;
    return chosen_;
}

image::PngSettings HiddenStereogram::PngSettings() const {
    return {kPngZlibLevel, resolution_};
}

SynthesisStats HiddenStereogram::Stats() const {
    return reduced_ ? reduced_->Stats() : made_.stats;
}

void HiddenStereogram::ReleaseReduced() {
    // The stats of a reduced picture live with it; it is made no more.
    made_.stats = reduced_->Stats();
    reduced_.reset();
}

// The picture reduced to a palette, its rows mapped as the writer asks for them, and
// kept in full colour for measuring. A bitmap's rows go bottom first, and the reduced
// picture's cost least from the top, so its indices are held, as many bytes as the
// file.
void HiddenStereogram::WriteReduced(image::ByteSink& sink, bool png) {
    ReducedStereogram& reduced = *reduced_;
    if (kept_ && colours_.Empty()) colours_ = image::RgbImage(width_, height_);
    const auto mapRow = [&](int32_t y, uint8_t* row) {
        reduced.MapRow(y, row);
        if (colours_.Empty()) return;
        image::Rgb8* kept = colours_.Row(y);
        for (int32_t x = 0; x < width_; ++x) kept[x] = reduced.Colours().colours[row[x]];
    };
    if (png) {
        image::WritePalettePngRows(sink, width_, height_, reduced.Colours(), PngSettings(), mapRow);
        return;
    }
    image::Image<uint8_t> indices(width_, height_, image::Unfilled{});
    for (int32_t y = 0; y < height_; ++y) mapRow(y, indices.Row(y));
    image::WritePaletteBmpRows(
        sink, width_, height_, reduced.Colours(), resolution_,
        [&](int32_t y, uint8_t* row) { std::copy_n(indices.Row(y), width_, row); });
}

// Indices in the chosen palette, full colour, or full colour reduced to a palette,
// handed to the writer row by row.
void HiddenStereogram::Write(image::ByteSink& sink, image::FileKind format) {
    if (format != image::FileKind::kPng && format != image::FileKind::kBitmap) {
        throw std::invalid_argument("a stereogram is written as PNG or BMP");
    }
    if (coloursTaken_) throw std::logic_error("the stereogram's colours were taken");
    const bool png = format == image::FileKind::kPng;
    if (reduced_) {
        WriteReduced(sink, png);
    } else if (made_.colour.Empty()) {
        made_.indexed.resolution = resolution_;
        png ? image::WritePng(sink, made_.indexed, PngSettings())
            : image::WriteBmp(sink, made_.indexed);
    } else {
        png ? image::WritePng(sink, made_.colour, PngSettings())
            : image::WriteBmp(sink, made_.colour, resolution_);
    }
}

void HiddenStereogram::Write(const std::string& path, image::FileKind format) {
    image::WriteOutput(path, [&](image::ByteSink& sink) { Write(sink, format); });
}

image::RgbImage HiddenStereogram::TakeColours() {
    if (!kept_) return {};
    kept_ = false;
    coloursTaken_ = true;
    if (reduced_) {
        ReleaseReduced();
        return std::move(colours_);
    }
    if (!made_.colour.Empty()) return std::move(made_.colour);
    const image::IndexedImage& indexed = made_.indexed;
    image::RgbImage colours(indexed.indices.Width(), indexed.indices.Height());
    for (size_t i = 0; i < colours.Pixels().size(); ++i) {
        colours.Pixels()[i] = indexed.palette.colours[indexed.indices.Pixels()[i]];
    }
    return colours;
}

image::Image<float> HiddenStereogram::TakeDepth() {
    if (!keptRows_) return std::move(depth_);
    // The rows of a reduced picture are kept until it is written; without them it
    // cannot be written again.
    coloursTaken_ = true;
    return keptRows_->Take();
}

}  // namespace molvex::stereo
