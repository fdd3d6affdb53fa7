#pragma once
// How well a stereogram keeps the separations it was drawn with: how far they
// spread and jump, and what share of them the decoder finds again in the picture.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "image/image.h"
#include "stereo/viewing_model.h"

namespace molvex::stereo {

// The separations the picture's pixels are meant to have, a row at a time: each call
// reads them afresh and hands rowAt every row, top first, so that no more than a row
// of them is held. A source may throw its own errors (a file's ImageError).
using RowVisitor = std::function<void(int32_t y, const float* separations)>;
using IntendedRows = std::function<void(const RowVisitor& rowAt)>;

// Each pixel's separation by the model: s(z) of its depth, or s(1 - z) for crossed
// eyes. depth must outlive the rows.
IntendedRows SeparationsOfDepth(const image::Image<float>& depth, const ViewingModel& model,
                                bool crossEyed);

struct IntendedSpan {
    double smallest = 0, largest = 0;
    double largestJump = 0;  // between neighbouring pixels, across or down
};

// Over rows of width pixels; all zero when there are none.
IntendedSpan MeasureIntended(const IntendedRows& rows, int32_t width);

// The share of pixels found again, or why the picture holds no answer.
struct DecodingCheck {
    std::optional<double> share;
    std::string problem;
};

// The share of pixels, away from a margin of the largest separation at either side,
// that the decoder finds within 1 px of their intended separation; the decoder looks
// between the smallest and largest intended separation, a pixel either way. Throws
// only what rows throws.
DecodingCheck CheckDecoding(const image::RgbImage& picture, const IntendedRows& rows,
                            const IntendedSpan& span, int threads);

}  // namespace molvex::stereo
