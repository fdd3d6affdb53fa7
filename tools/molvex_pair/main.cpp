// molvex-pair: the two views of a picture from its depth map, side by side, crossed,
// as an anaglyph or as a wiggle GIF.

#include <cstdio>
#include <string>
#include <vector>

#include "depth/depth_source.h"
#include "image/output_file.h"
#include "image/picture_reader.h"
#include "image/picture_writers.h"
#include "stereo/anaglyph.h"
#include "stereo/depth_rows.h"
#include "stereo/stereo_pair.h"
#include "stereo/stereo_views.h"
#include "tools/common/failure.h"
#include "tools/common/output_clash.h"
#include "tools/common/output_format.h"
#include "tools/common/tool_start.h"
#include "tools/molvex_pair/pair_options.h"

namespace {

using namespace molvex;

using molvex::cli::kDone;

constexpr char kTool[] = "molvex-pair";

// MakePair returns this result as its own, so a refusal found after parsing still ends through the
// same return path as kDone.
int Fail(const std::string& message) {
    return molvex::cli::ReportFailure(kTool, message);
}

// The depth map file, or the SOURCE drawn at the picture's size.
image::Image<float> ReadDepth(const pair_cli::CommandLine& line, const image::RgbImage& picture) {
    depth::SourceSettings source = line.source;
    // Both sizes are set on a copy, since the command line is const, and before either use below:
    // a drawn SOURCE takes its size from here and so fits the picture.
    source.width = picture.Width();
    source.height = picture.Height();
    if (depth::IsDepthSource(line.depth)) return depth::DrawSourceDepth(line.depth, source);
    const std::unique_ptr<stereo::DepthRows> rows = depth::OpenDepth(
        line.depth, source, line.nearBlack ? stereo::NearEnd::kBlack : stereo::NearEnd::kWhite);
    // The pixels start with no set value, which is sound only because the loop below reads a row
    // into each one, from the top down.
    image::Image<float> depth(rows->Width(), rows->Height(), image::Unfilled{});
    for (int32_t y = 0; y < depth.Height(); ++y) rows->Read(depth.Row(y));
    return depth;
}

std::string SizeOf(int32_t width, int32_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

void WritePicture(const std::string& path, const image::RgbImage& picture) {
    image::WriteOutput(path, [&](image::ByteSink& sink) {
        // PNG is the fallback: whatever OutputFormat does not report as BMP is written as PNG.
        if (cli::OutputFormat(path, cli::PictureFormat::kPng) == cli::PictureFormat::kBmp) {
            image::WriteBmp(sink, picture);
        } else {
            image::PngSettings settings;
            settings.zlibLevel = 3;
            image::WritePng(sink, picture, settings);
        }
    });
}

int MakePair(const pair_cli::CommandLine& line) {
    // This comes before any reading or writing, so an output path that clashes with the picture or
    // the depth map is refused while both files are still whole.
    cli::RefuseOutputOverInput(line.output, {{line.picture, "input"}, {line.depth, "input"}});
    const image::RgbImage picture = image::ReadRgbImage(line.picture);
    const image::Image<float> depth = ReadDepth(line, picture);
    // A depth map file brings its own size, and the views need one depth for each pixel. A 640x480
    // picture with a 640x400 map stops here, with both sizes in the message.
    if (picture.Width() != depth.Width() || picture.Height() != depth.Height()) {
        return Fail(line.picture + " is " + SizeOf(picture.Width(), picture.Height()) + " but " +
                    line.depth + " is " + SizeOf(depth.Width(), depth.Height()) +
                    ": they must be the same size");
    }
    using pair_cli::PairKind;
    // A wiggle leaves early because it is made straight from the picture and the depth, with its
    // own count of frames, not from the two finished views below. The kWiggle case in the later
    // switch is therefore not reached and only completes the list of kinds.
    if (line.kind == PairKind::kWiggle) {
        stereo::WriteWiggleGif(line.output, picture, depth, line.model, line.frames,
                               pair_cli::GifDelayCentiseconds(line.fps), line.threads);
        return kDone;
    }
    const stereo::StereoViews views =
        stereo::RenderStereoViews(picture, depth, line.model, line.threads);
    switch (line.kind) {
        case PairKind::kSideBySide:
            WritePicture(line.output, stereo::SideBySide(views.left, views.right));
            break;
        case PairKind::kCross:
            // Crossed viewing differs from side by side only in the order of the arguments: the
            // right eye's view goes on the left.
            WritePicture(line.output, stereo::SideBySide(views.right, views.left));
            break;
        case PairKind::kAnaglyph:
            WritePicture(line.output, stereo::MakeAnaglyph(views.left, views.right, line.anaglyph));
            break;
        case PairKind::kWiggle:
            break;
    }
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments start at argv + 1, which leaves out the program's own name. MakePair is handed
    // over as the work to run on the parsed line, and the lambda words the message for a picture
    // that does not fit in memory.
    return cli::RunTool({kTool, pair_cli::kUsage, pair_cli::kVersion},
                        pair_cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc)),
                        MakePair, [](const pair_cli::CommandLine& line) {
                            return line.picture + ": too large to hold in memory";
                        });
}
