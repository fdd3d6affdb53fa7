#include "tools/molvex_hide/report.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/row_synthesis.h"
#include "image/image_error.h"
#include "image/picture_reader.h"
#include "stereo/depth_rows.h"
#include "tools/molvex_hide/report_figures.h"
#include "ui/settings.h"

namespace molvex::cli {

namespace {

constexpr image::ReadLimits kPictureLimits{16384, 16384};
// The classic engine's own limits: 4096 columns, 32768 rows.
constexpr image::ReadLimits kClassicLimits{4096, 32768};

// Each pixel's separation: s(z) of its depth.
image::Image<float> ConstrainedSeparations(const HideOptions& options, const std::string& depth,
                                           const stereo::ViewingModel& model) {
    const std::unique_ptr<stereo::DepthRows> rows = stereo::OpenDepthMap(
        depth, options.nearBlack ? stereo::NearEnd::kBlack : stereo::NearEnd::kWhite,
        kPictureLimits);
    image::Image<float> separation(rows->Width(), rows->Height());
    std::vector<float> z(static_cast<size_t>(rows->Width()));
    for (int32_t y = 0; y < rows->Height(); ++y) {
        rows->Read(z.data());
        float* row = separation.Row(y);
        for (int32_t x = 0; x < rows->Width(); ++x) {
            row[x] = static_cast<float>(model.Separation(z[static_cast<size_t>(x)]));
        }
    }
    return separation;
}

// The classic method shifts each pixel's pair by its depth byte times the z-scale,
// nearer for a normal hide and farther for an inverted one.
image::Image<float> ClassicSeparations(const HideOptions& options, const std::string& depth,
                                       double repeat) {
    image::PictureReader reader(depth, kClassicLimits);
    const image::PictureInfo& info = reader.Info();
    image::Image<float> separation(info.width, info.height);
    std::vector<uint16_t> rgb(3 * static_cast<size_t>(info.width));
    std::vector<uint8_t> indices(static_cast<size_t>(info.width));
    const int direction = options.invert ? 1 : -1;
    for (int32_t y = 0; y < info.height; ++y) {
        reader.ReadRow(rgb.data(), indices.data());
        float* row = separation.Row(y);
        for (int32_t x = 0; x < info.width; ++x) {
            const int shift = DepthOf(indices[static_cast<size_t>(x)], options.zScale);
            row[x] = static_cast<float>(repeat + direction * shift);
        }
    }
    return separation;
}

void Print(const std::string& output, const ReportFigures& figures) {
    PrintReport(stderr, output, figures);
}

}  // namespace

void ReportConstrained(const HideOptions& options, const std::string& depth,
                       const ConstrainedPicture& picture, const std::string& output) {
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
        const IntendedSeparations intended =
            MeasureIntended(ConstrainedSeparations(options, depth, picture.model));
        figures.span = intended.largest - intended.smallest;
        figures.largestJump = intended.largestJump;
        MeasureDecoding(picture.colours, intended, options.threads, figures);
    } catch (const image::ImageError& error) {
        figures.decodeProblem = error.what();
    }
    Print(output, figures);
}

void ReportClassic(const HideOptions& options, const PreparedInput& depth,
                   const std::string& output) {
    ReportFigures figures;
    figures.dpi = options.dpi;
    // The hide leaves its settings behind: the repeat width as the engine used it.
    const double repeat = settings.repeatScale;
    try {
        const IntendedSeparations intended =
            MeasureIntended(ClassicSeparations(options, depth.layerName, repeat));
        figures.far = intended.largest;
        figures.near = intended.smallest;
        figures.levels = static_cast<int64_t>(std::lround(figures.far - figures.near)) + 1;
        figures.span = intended.largest - intended.smallest;
        figures.largestJump = intended.largestJump;
        MeasureDecoding(image::ReadRgbImage(output), intended, options.threads, figures);
    } catch (const image::ImageError& error) {
        figures.decodeProblem = error.what();
    }
    Print(output, figures);
}

}  // namespace molvex::cli
