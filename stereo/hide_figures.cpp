/*
 * Gathers the figures of a finished stereogram by comparing its picture with the separations it
 * was meant to have. Both entry points share one helper that measures the span and then checks the
 * decoding, turning an image error into text. They differ in where far and near come from: the
 * viewing model, or the measured span.
 */
#include "stereo/hide_figures.h"

#include <cmath>

#include "image/image_error.h"

namespace molvex::stereo {

namespace {

// The span, the jumps and the share decoded back; far and near are the caller's.
// Returns the span when the rows could be read.
std::optional<IntendedSpan> MeasureAgainst(const IntendedRows& rows, const image::RgbImage& picture,
                                           int threads, HideFigures& figures) {
    // Declared outside the try so that a span already measured is still returned when the decoding
    // check fails.
    std::optional<IntendedSpan> span;
    try {
        span = MeasureIntended(rows, picture.Width());
        figures.span = span->largest - span->smallest;
        figures.largestJump = span->largestJump;
        const DecodingCheck check = CheckDecoding(picture, rows, *span, threads);
        figures.decodedShare = check.share;
        figures.decodeProblem = check.problem;
    } catch (const image::ImageError& error) {
        figures.decodeProblem = error.what();
    }
    return span;
}

}  // namespace

HideFigures MeasureHidden(HiddenStereogram& made, int threads) {
    const SynthesisSettings& settings = made.Settings();
    HideFigures figures;
    figures.far = settings.model.farSeparation;
    figures.near = settings.model.NearSeparation();
    // Counts both ends: a difference of 21.5 px at oversample 4 is 86 steps, hence 87 levels.
    figures.levels =
        static_cast<int64_t>(std::floor((figures.far - figures.near) * settings.oversample)) + 1;
    const SynthesisStats& stats = made.Stats();
    // With no points counted the share stays unset, which also avoids dividing by zero.
    if (stats.points > 0) {
        figures.hiddenShare =
            static_cast<double>(stats.hiddenFromOneEye) / static_cast<double>(stats.points);
    }
    // The colours go first: for a reduced picture, taking them drops the object that reads the
    // kept depth rows before TakeDepth empties those rows.
    const image::RgbImage colours = made.TakeColours();
    const image::Image<float> depth = made.TakeDepth();
    MeasureAgainst(SeparationsOfDepth(depth, settings.model, settings.crossEyed), colours, threads,
                   figures);
    return figures;
}

HideFigures MeasureDrawn(const IntendedRows& rows, const image::RgbImage& picture, int threads) {
    HideFigures figures;
    if (const std::optional<IntendedSpan> span = MeasureAgainst(rows, picture, threads, figures)) {
        figures.far = span->largest;
        figures.near = span->smallest;
        // Whole pixels, as no oversampling is known here: 128 to 102.6 is 25.4, rounded to 25, so
        // 26 levels.
        figures.levels = static_cast<int64_t>(std::lround(figures.far - figures.near)) + 1;
    }
    return figures;
}

}  // namespace molvex::stereo
