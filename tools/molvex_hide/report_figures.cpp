#include "tools/molvex_hide/report_figures.h"

#include <algorithm>
#include <cmath>

#include "stereo/decoder.h"
#include "stereo/viewing_model.h"

namespace molvex::cli {

namespace {

constexpr double kMatchTolerance = 1;  // px

std::string Pixels(double pixels) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f px", pixels);
    return text;
}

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

IntendedSeparations MeasureIntended(image::Image<float> separation) {
    IntendedSeparations intended;
    const auto& all = separation.Pixels();
    if (!all.empty()) {
        const auto [smallest, largest] = std::ranges::minmax_element(all);
        intended.smallest = *smallest;
        intended.largest = *largest;
    }
    double jump = 0;
    for (int32_t y = 0; y < separation.Height(); ++y) {
        const float* row = separation.Row(y);
        const float* above = y > 0 ? separation.Row(y - 1) : nullptr;
        for (int32_t x = 0; x < separation.Width(); ++x) {
            if (x > 0) jump = std::max<double>(jump, std::abs(row[x] - row[x - 1]));
            if (above) jump = std::max<double>(jump, std::abs(row[x] - above[x]));
        }
    }
    intended.largestJump = jump;
    intended.separation = std::move(separation);
    return intended;
}

void MeasureDecoding(const image::RgbImage& picture, const IntendedSeparations& intended,
                     int threads, ReportFigures& figures) {
    stereo::DecodeOptions options;
    options.minSeparation = std::max(1.0, intended.smallest - kMatchTolerance);
    options.maxSeparation = intended.largest + kMatchTolerance;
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
    const auto margin = static_cast<int32_t>(std::ceil(intended.largest));
    int64_t counted = 0, matched = 0;
    for (int32_t y = 0; y < picture.Height(); ++y) {
        const float* wanted = intended.separation.Row(y);
        const float* found = decoded.separation.Row(y);
        for (int32_t x = margin; x < width - margin; ++x) {
            ++counted;
            // A pixel with no clear match (NaN) is not within any distance.
            if (std::abs(found[x] - wanted[x]) <= kMatchTolerance) ++matched;
        }
    }
    if (counted == 0) {
        figures.decodeProblem =
            "the picture is too narrow to leave a margin of one repeat on "
            "either side";
        return;
    }
    figures.decodedShare = static_cast<double>(matched) / static_cast<double>(counted);
}

void PrintReport(std::FILE* to, const std::string& name, const ReportFigures& figures) {
    const auto line = [&](const std::string& text) {
        std::fprintf(to, "%s: %s\n", name.c_str(), text.c_str());
    };
    std::string separations = "far separation " + Pixels(figures.far);
    if (figures.dpi) separations += " (" + Millimetres(figures.far, *figures.dpi) + ")";
    separations += ", near " + Pixels(figures.near);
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
        line("warning: the depth spans only " + Pixels(figures.span) +
             " of separation, under 3 px: too flat to see");
    }
    if (figures.largestJump > figures.far / 4) {
        line("warning: the depth jumps by " + Pixels(figures.largestJump) +
             " between neighbouring pixels, more than a quarter of the repeat width: edges "
             "there break up into double images");
    }
}

}  // namespace molvex::cli
