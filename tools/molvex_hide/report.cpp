#include "tools/molvex_hide/report.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/row_synthesis.h"
#include "image/image_error.h"
#include "image/picture_reader.h"
#include "stereo/separation_check.h"
#include "tools/molvex_hide/depth_bytes.h"
#include "tools/molvex_hide/report_figures.h"
#include "tools/molvex_hide/separations.h"
#include "ui/settings.h"

namespace molvex::cli {

namespace {

// The classic engine's own limits: 4096 columns, 32768 rows.
constexpr image::ReadLimits kClassicLimits{4096, 32768};

// The classic method shifts each pixel's pair by its depth byte times the z-scale,
// nearer for a normal hide and farther for an inverted one.
stereo::IntendedRows ClassicRows(const HideOptions& options, const std::string& depth,
                                 double repeat) {
    const int direction = options.invert ? 1 : -1;
    const double zScale = options.zScale;
    return [=](const stereo::RowVisitor& rowAt) {
        image::PictureReader reader(depth, kClassicLimits);
        const auto width = static_cast<size_t>(reader.Info().width);
        std::vector<uint16_t> rgb(3 * width);
        std::vector<uint8_t> indices(width);
        std::vector<float> separations(width);
        for (int32_t y = 0; y < reader.Info().height; ++y) {
            reader.ReadRow(rgb.data(), indices.data());
            for (size_t x = 0; x < width; ++x) {
                separations[x] =
                    static_cast<float>(repeat + direction * DepthOf(indices[x], zScale));
            }
            rowAt(y, separations.data());
        }
    };
}

void TakeDecoding(const stereo::DecodingCheck& check, ReportFigures& figures) {
    figures.decodedShare = check.share;
    figures.decodeProblem = check.problem;
}

void Print(const std::string& output, const ReportFigures& figures,
           const std::function<void()>& measured) {
    measured();
    PrintReport(stderr, output, figures);
}

}  // namespace

void ReportConstrained(const HideOptions& options, const ConstrainedPicture& picture,
                       const std::string& output, const std::function<void()>& measured) {
    ReportFigures figures;
    figures.far = picture.model.farSeparation;
    figures.near = picture.model.NearSeparation();
    figures.levels =
        static_cast<int64_t>(std::floor((figures.far - figures.near) * picture.oversample)) + 1;
    figures.dpi = options.dpi;
    if (picture.stats.points > 0) {
        figures.hiddenShare = static_cast<double>(picture.stats.hiddenFromOneEye) /
                              static_cast<double>(picture.stats.points);
    }
    try {
        const stereo::IntendedRows rows =
            stereo::SeparationsOfDepth(picture.depth, picture.model, options.crossEyed);
        const stereo::IntendedSpan span = stereo::MeasureIntended(rows, picture.width);
        figures.span = span.largest - span.smallest;
        figures.largestJump = span.largestJump;
        TakeDecoding(stereo::CheckDecoding(picture.colours, rows, span, options.threads), figures);
    } catch (const image::ImageError& error) {
        figures.decodeProblem = error.what();
    }
    Print(output, figures, measured);
}

void ReportClassic(const HideOptions& options, const PreparedInput& depth,
                   const std::string& output, const std::function<void()>& measured) {
    ReportFigures figures;
    figures.dpi = options.dpi;
    // The hide leaves its settings behind: the repeat width as the engine used it.
    const double repeat = settings.repeatScale;
    try {
        const stereo::IntendedRows rows = ClassicRows(options, depth.layerName, repeat);
        const image::RgbImage picture = image::ReadRgbImage(output);
        const stereo::IntendedSpan span = stereo::MeasureIntended(rows, picture.Width());
        figures.far = span.largest;
        figures.near = span.smallest;
        figures.levels = static_cast<int64_t>(std::lround(figures.far - figures.near)) + 1;
        figures.span = span.largest - span.smallest;
        figures.largestJump = span.largestJump;
        TakeDecoding(stereo::CheckDecoding(picture, rows, span, options.threads), figures);
    } catch (const image::ImageError& error) {
        figures.decodeProblem = error.what();
    }
    Print(output, figures, measured);
}

std::string ClassicShiftWarning(const HideOptions& options, const PreparedInput& depth,
                                const std::string& output) {
    // Every depth byte shifts its pixel by DepthOf(byte), nearer or farther: the
    // largest byte gives the largest shift.
    const std::optional<uint8_t> largest = LargestDepthByte(depth.layerName);
    if (!largest) return {};  // the report, when asked for, says why it cannot be read
    const double repeat = settings.repeatScale;
    const double shift = DepthOf(*largest, options.zScale);
    if (shift < repeat) return {};
    return output + ": warning: depths shift pixels by up to " + FormatPixels(shift) +
           ", not less than the repeat width of " + FormatPixels(repeat) +
           ": the picture cannot be seen in depth (lower --z-scale, or use "
           "--method=constrained for a continuous depth map)";
}

}  // namespace molvex::cli
