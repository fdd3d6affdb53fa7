#include "tools/molvex_hide/report_figures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "stereo/decoder.h"
#include "stereo/viewing_model.h"
#include "tools/molvex_hide/separations.h"

namespace molvex::cli {

namespace {

constexpr double kMatchTolerance = 1;  // px

std::string Millimetres(double pixels, double dpi) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f mm", pixels / dpi * stereo::kMillimetresPerInch);
    return text;
}

std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", 100 * share);
    return text;
}

}  // namespace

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
        above.assign(row, row + width);
    });
    if (span.largest < span.smallest) span = {};
    return span;
}

void MeasureDecoding(const image::RgbImage& picture, const IntendedRows& rows,
                     const IntendedSpan& span, int threads, ReportFigures& figures) {
    stereo::DecodeOptions options;
    options.minSeparation = std::max(1.0, span.smallest - kMatchTolerance);
    options.maxSeparation = span.largest + kMatchTolerance;
    options.threads = threads;
    stereo::DecodedDepth decoded;
    try {
        decoded = stereo::DecodeStereogram(picture, options);
    } catch (const stereo::DecodeError& error) {
        figures.decodeProblem = error.what();
        return;
    }
    // Near the sides a pixel's partner, or the decoder's window around it, falls
    // outside the picture: a margin of the largest separation on either side.
    const int32_t width = picture.Width();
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
    if (counted == 0) {
        figures.decodeProblem =
            "the picture is too narrow to leave a margin of one repeat on either side";
        return;
    }
    figures.decodedShare = static_cast<double>(matched) / static_cast<double>(counted);
}

void PrintReport(std::FILE* to, const std::string& name, const ReportFigures& figures) {
    const auto line = [&](const std::string& text) {
        std::fprintf(to, "%s: %s\n", name.c_str(), text.c_str());
    };
    std::string separations = "far separation " + FormatPixels(figures.far);
    if (figures.dpi) separations += " (" + Millimetres(figures.far, *figures.dpi) + ")";
    separations += ", near " + FormatPixels(figures.near);
    if (figures.dpi) separations += " (" + Millimetres(figures.near, *figures.dpi) + ")";
    line(separations);
    line(std::to_string(figures.levels) + " depth levels");
    line(figures.hiddenShare ? Percent(*figures.hiddenShare) + " of pixels hidden from one eye"
                             : "hidden from one eye: not tracked by the classic method, which "
                               "links every pixel");
    line(figures.decodedShare
             ? Percent(*figures.decodedShare) + " of pixels decode within 1 px of their separation"
             : "decoded back: " + figures.decodeProblem);

    if (figures.dpi) {
        const double farMm = figures.far / *figures.dpi * stereo::kMillimetresPerInch;
        if (farMm > kTypicalEyeSeparationMm) {
            line("warning: the far separation of " + Millimetres(figures.far, *figures.dpi) +
                 " is wider than eyes 63 mm apart: nobody can fuse it");
        }
    }
    if (figures.span < kFlattestSpan) {
        line("warning: the depth spans only " + FormatPixels(figures.span) +
             " of separation, under 3 px: too flat to see");
    }
    if (figures.largestJump > figures.far / 4) {
        line("warning: the depth jumps by " + FormatPixels(figures.largestJump) +
             " between neighbouring pixels, more than a quarter of the repeat width: edges "
             "there break up into double images");
    }
}

}  // namespace molvex::cli
