/*
 * Turns a depth map into a stream of intended separations, takes the stream's extremes and largest
 * jump, and scores a picture by decoding it and comparing the result with the same stream. The
 * rows pass through a callback, so the measuring and the scoring each run the source from the top.
 * The span must be measured first, since it sets both the decoder's search range and the side
 * margins of the score.
 */
#include "stereo/separation_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "stereo/decoder.h"

namespace molvex::stereo {

namespace {

constexpr double kMatchTolerance = 1;  // px

}  // namespace

IntendedRows SeparationsOfDepth(const image::Image<float>& depth, const ViewingModel& model,
                                bool crossEyed) {
    // The model is copied into the closure but the depth is only referenced. One buffer serves
    // every row, so a visitor must copy what it keeps.
    return [&depth, model, crossEyed](const RowVisitor& rowAt) {
        std::vector<float> separations(static_cast<size_t>(depth.Width()));
        for (int32_t y = 0; y < depth.Height(); ++y) {
            const float* z = depth.Row(y);
            for (size_t x = 0; x < separations.size(); ++x) {
                separations[x] = static_cast<float>(model.Separation(crossEyed ? 1 - z[x] : z[x]));
            }
            rowAt(y, separations.data());
        }
    };
}

IntendedSpan MeasureIntended(const IntendedRows& rows, int32_t width) {
    IntendedSpan span;
    span.smallest = std::numeric_limits<double>::infinity();
    span.largest = -span.smallest;
    std::vector<float> above;
    rows([&](int32_t, const float* row) {
        for (int32_t x = 0; x < width; ++x) {
            span.smallest = std::min<double>(span.smallest, row[x]);
            span.largest = std::max<double>(span.largest, row[x]);
            if (x > 0)
                span.largestJump =
                    std::max<double>(span.largestJump, std::abs(row[x] - row[x - 1]));
            if (!above.empty()) {
                span.largestJump = std::max<double>(span.largestJump, std::abs(row[x] - above[x]));
            }
        }
        // Copied, since the source may overwrite its row buffer before the next call.
        above.assign(row, row + width);
    });
    // Still infinite the wrong way round only if no pixel updated them.
    if (span.largest < span.smallest) span = {};
    return span;
}

DecodingCheck CheckDecoding(const image::RgbImage& picture, const IntendedRows& rows,
                            const IntendedSpan& span, int threads) {
    DecodeOptions options;
    // A smallest separation of 1.5 would give 0.5, so the search starts at 1.
    options.minSeparation = std::max(1.0, span.smallest - kMatchTolerance);
    options.maxSeparation = span.largest + kMatchTolerance;
    options.threads = threads;
    DecodedDepth decoded;
    try {
        decoded = DecodeStereogram(picture, options);
    } catch (const DecodeError& error) {
        return {std::nullopt, error.what()};
    }
    // Near the sides a pixel's partner, or the decoder's window around it, falls
    // outside the picture: a margin of the largest separation on either side.
    const int32_t width = picture.Width();
    // A largest separation of 60.2 gives a margin of 61, so a 640-pixel row counts columns 61 to
    // 578.
    const auto margin = static_cast<int32_t>(std::ceil(span.largest));
    int64_t counted = 0, matched = 0;
    rows([&](int32_t y, const float* wanted) {
        const float* found = decoded.separation.Row(y);
        for (int32_t x = margin; x < width - margin; ++x) {
            ++counted;
            // A pixel with no clear match (NaN) is not within any distance.
            if (std::abs(found[x] - wanted[x]) <= kMatchTolerance) ++matched;
        }
    });
    // Also keeps the division below from being 0 / 0.
    if (counted == 0) {
        return {std::nullopt,
                "the picture is too narrow to leave a margin of one repeat on either side"};
    }
    return {static_cast<double>(matched) / static_cast<double>(counted), {}};
}

}  // namespace molvex::stereo
