#pragma once
// The figures of a --report and their wording, apart from how they are measured.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "image/image.h"

namespace molvex::cli {

// Typical eyes: a far separation wider than half of it cannot be fused.
constexpr double kTypicalEyeSeparationMm = 63;
// Less depth than this, in px of separation, is too flat to see.
constexpr double kFlattestSpan = 3;

struct ReportFigures {
    double far = 0;   // px, the separation of the far plane
    double near = 0;  // px, of the near plane
    int64_t levels = 0;
    std::optional<double> dpi;
    std::optional<double> hiddenShare;   // unset: the method does not track it
    std::optional<double> decodedShare;  // unset: decodeProblem says why
    std::string decodeProblem;
    double span = 0;         // px between the largest and smallest separation drawn
    double largestJump = 0;  // px of separation between neighbouring pixels
};

// The separations the picture's pixels are meant to have, a row at a time: each call
// reads them afresh and hands rowAt every row, top first, so that no more than a row
// of them is held.
using RowVisitor = std::function<void(int32_t y, const float* separations)>;
using IntendedRows = std::function<void(const RowVisitor& rowAt)>;

struct IntendedSpan {
    double smallest = 0, largest = 0;
    double largestJump = 0;  // between neighbouring pixels, across or down
};
IntendedSpan MeasureIntended(const IntendedRows& rows, int32_t width);

// The share of pixels, away from a margin of the largest separation at either side,
// that the decoder finds within 1 px of their intended separation; the decoder looks
// between the smallest and largest intended separation, a pixel either way. Sets
// decodeProblem instead when the picture holds no answer.
void MeasureDecoding(const image::RgbImage& picture, const IntendedRows& rows,
                     const IntendedSpan& span, int threads, ReportFigures& figures);

// The report's lines, each starting with name.
void PrintReport(std::FILE* to, const std::string& name, const ReportFigures& figures);

}  // namespace molvex::cli
