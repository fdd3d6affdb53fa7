/*
 * Makes one stereogram with the constrained method and writes it out, from a pattern loaded
 * beforehand. The pattern is passed as const, so one loaded pattern can serve several depth
 * images. For each of them the command-line options become stereo settings, the depth is opened as
 * a source of rows, optionally wrapped to count them, and the rows are handed over to be drawn and
 * written. Image errors from either step end in Fail with their own text.
 */
#include "tools/molvex_hide/constrained_file.h"

#include <variant>

#include "depth/depth_source.h"
#include "image/image_error.h"
#include "image/pattern_reader.h"
#include "tools/common/failure.h"
#include "tools/common/synthesis_values.h"
#include "tools/molvex_hide/hide_inputs.h"

namespace molvex::cli {

namespace {

// Width and height limits, the same for drawn depth and for depth pictures.
constexpr image::ReadLimits kPictureLimits{16384, 16384};

stereo::NearEnd NearEndOf(const HideOptions& options) {
    return options.nearBlack ? stereo::NearEnd::kBlack : stereo::NearEnd::kWhite;
}

stereo::HideSettings SettingsOf(const HideOptions& options, uint32_t seed, bool keep) {
    stereo::HideSettings settings;
    settings.repeatWidth = options.repeatWidth;
    settings.eyeSeparationMm = options.eyeSeparationMm;
    settings.dpi = options.dpi;
    settings.depthOfField = options.depthOfField;
    settings.oversample = options.oversample;
    settings.threads = options.threads;
    settings.crossEyed = options.crossEyed;
    settings.palette = {options.palette, options.randomDigit, options.colourMapFile};
    settings.seed = seed;
    settings.reduceColours = options.colours != 0;
    settings.keepForMeasuring = keep;
    return settings;
}

}  // namespace

// Fills one of three forms: a dots count, a palette picture or full colours. With dots the path
// stays empty and no file is read. Without inPalette the reader's result decides between the other
// two.
ConstrainedPattern LoadConstrainedPattern(const std::string& path, int dots, bool inPalette) {
    ConstrainedPattern pattern;
    pattern.hide.dots = dots;
    if (dots) return pattern;
    pattern.path = path;
    try {
        if (inPalette) {
            pattern.hide.picture = image::ReadPattern(path);
            return pattern;
        }
        std::variant<image::IndexedImage, image::RgbImage> read =
            image::ReadFullColourPattern(path);
        if (auto* colours = std::get_if<image::RgbImage>(&read)) {
            pattern.hide.colours = std::move(*colours);
        } else {
            pattern.hide.picture = std::get<image::IndexedImage>(std::move(read));
        }
    } catch (const image::ImageError& error) {
        Fail(error.what());
    }
    return pattern;
}

std::unique_ptr<stereo::HiddenStereogram> MakeConstrainedFile(
    const HideOptions& options, uint32_t seed, const std::string& depth,
    std::unique_ptr<image::PictureReader> opened, const ConstrainedPattern& pattern,
    const std::string& output, bool keep, const stereo::RowsTaken& rowsTaken) {
    // Both refusals come before any rows are opened or output is written.
    RefuseOutputOverHideInputs(options, depth, pattern.path, output);
    RefuseMissingColourMap(options);
    try {
        // Keeps its default value for depth drawn from text or a model; only a picture file
        // replaces it.
        image::Resolution resolution;
        std::unique_ptr<stereo::DepthRows> rows;
        if (depth::IsDepthSource(depth)) {
            // Depth drawn from text or a model is made whole, on every thread, before
            // the rows.
            depth::SourceSettings source = options.source;
            source.threads = options.threads;
            rows = depth::OpenDepth(depth, source, NearEndOf(options), kPictureLimits);
        } else {
            // A reader the caller already opened is held to the limits here; a new one gets them
            // as it is made.
            if (opened) {
                opened->Require(kPictureLimits);
            } else {
                opened = std::make_unique<image::PictureReader>(depth, kPictureLimits);
            }
            // Read before the move below, which gives the reader away.
            resolution = opened->Info().resolution;
            rows = stereo::OpenHideDepth(std::move(opened), NearEndOf(options), options.threads);
        }
        stereo::CountedDepthRows* counted = nullptr;
        if (rowsTaken) {
            auto countedRows =
                std::make_unique<stereo::CountedDepthRows>(std::move(rows), rowsTaken);
            // The plain pointer stays good after the move: only the ownership passes to rows, the
            // object stays where it is.
            counted = countedRows.get();
            rows = std::move(countedRows);
        }
        const stereo::HideSettings settings = SettingsOf(options, seed, keep);
        // A picture reduced to a palette may read the map twice; rows read again from
        // those kept for measuring are not counted.
        const bool reduces = options.oversample > 1 && (options.colours || pattern.hide.dots);
        // For example, oversampling 4 with a dots pattern announces the extra readings, but
        // oversampling 1 does not.
        if (counted && reduces && !keep)
            counted->Expect(stereo::ReducedStereogram::Readings(*rows));
        // The widest repeat is checked against the depth's width before the drawing starts.
        const double far = stereo::FarSeparation(settings, pattern.hide);
        if (std::string refusal = RepeatWidthRefusal(depth, rows->Width(), far); !refusal.empty()) {
            Fail(refusal);
        }
        return stereo::HiddenStereogram::MadeAndWritten(
            std::move(rows), pattern.hide, settings, output,
            WritesPng(options, output) ? image::FileKind::kPng : image::FileKind::kBitmap,
            resolution);
    } catch (const image::ImageError& error) {
        Fail(error.what());
    }
}

}  // namespace molvex::cli
