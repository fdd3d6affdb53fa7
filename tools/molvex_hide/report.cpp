#include "tools/molvex_hide/report.h"

#include <cstdio>
#include <vector>

#include "engine/row_synthesis.h"
#include "image/image_error.h"
#include "image/picture_reader.h"
#include "stereo/hide_figures.h"
#include "tools/common/synthesis_values.h"
#include "tools/molvex_hide/depth_bytes.h"
#include "tools/molvex_hide/report_figures.h"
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

void Print(const HideOptions& options, const std::string& output,
           const stereo::HideFigures& figures, const std::function<void()>& measured) {
    measured();
    PrintReport(stderr, output, figures, options.dpi);
}

}  // namespace

void ReportConstrained(const HideOptions& options, stereo::HiddenStereogram& picture,
                       const std::string& output, const std::function<void()>& measured) {
    Print(options, output, stereo::MeasureHidden(picture, options.threads), measured);
}

void ReportClassic(const HideOptions& options, const PreparedInput& depth,
                   const std::string& output, const std::function<void()>& measured) {
    // The hide leaves its settings behind: the repeat width as the engine used it.
    const double repeat = settings.repeatScale;
    stereo::HideFigures figures;
    try {
        const image::RgbImage picture = image::ReadRgbImage(output);
        figures = stereo::MeasureDrawn(ClassicRows(options, depth.layerName, repeat), picture,
                                       options.threads);
    } catch (const image::ImageError& error) {
        figures.decodeProblem = error.what();
    }
    Print(options, output, figures, measured);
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
