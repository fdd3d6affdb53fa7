// molvex-decode: the depth a stereogram hides, as a grey picture, white nearest.

#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/colour.h"
#include "image/image_error.h"
#include "image/picture_writers.h"
#include "stereo/decoder.h"
#include "stereo/stereogram_rows.h"
#include "tools/common/failure.h"
#include "tools/common/output_clash.h"
#include "tools/common/output_format.h"
#include "tools/common/progress_line.h"
#include "tools/common/tool_start.h"
#include "tools/molvex_decode/decode_options.h"

namespace {

using molvex::cli::kDone;

constexpr char kTool[] = "molvex-decode";

// The depth as an 8-bit bitmap holds it: indices over a grey ramp.
molvex::image::IndexedImage GreyPaletteImage(molvex::image::GreyImage depth) {
    molvex::image::IndexedImage picture;
    picture.indices = std::move(depth);
    picture.palette = molvex::GreyRamp();
    return picture;
}

int Fail(const std::string& message) {
    return molvex::cli::ReportFailure(kTool, message);
}

int Decode(const molvex::decode_cli::CommandLine& line) {
    using namespace molvex;
    cli::RefuseOutputOverInput(line.output, {{line.stereogram, "stereogram"}});
    // The steps of a decode that takes over a second, on the terminal; wiped before
    // any message.
    cli::ProgressLine progress(2, {std::chrono::seconds(1), false});
    const auto fail = [&](const std::string& message) {
        progress.Clear();
        return Fail(message);
    };
    stereo::DecodedDepth decoded;
    try {
        // Read row by row, as often as the decoder needs, never held whole.
        progress.Show(0, "matching the rows of " + line.stereogram);
        stereo::PictureFileRows rows(line.stereogram);
        decoded = stereo::DecodeStereogram(rows, line.options);
    } catch (const image::ImageError& error) {
        return fail(error.what());
    } catch (const stereo::DecodeError& error) {
        return fail(line.stereogram + ": " + error.what());
    } catch (const std::bad_alloc&) {
        return fail(line.stereogram + ": too large to hold in memory");
    }
    try {
        progress.Show(1, "writing " + line.output);
        // Level 3 writes a 1920 x 1080 depth picture in well under half the time of
        // the default 6, for a file about a fifth larger.
        image::PngSettings settings;
        settings.zlibLevel = 3;
        // Standard output, a device or a FIFO takes a PNG.
        if (cli::OutputFormat(line.output, cli::PictureFormat::kPng) == cli::PictureFormat::kBmp) {
            image::WriteBmp(line.output, GreyPaletteImage(std::move(decoded.depth)));
        } else {
            image::WritePng(line.output, decoded.depth, settings);
        }
    } catch (const image::ImageError& error) {
        return fail(error.what());
    }
    progress.Clear();
    // Figures for people go to standard error; standard output is kept for pictures.
    std::fprintf(stderr, "far separation %.1f px, near %.1f px, matched %.1f%% of pixels\n",
                 decoded.farSeparation, decoded.nearSeparation, 100 * decoded.matchedShare);
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace molvex;
    return cli::RunTool(
        {kTool, decode_cli::kUsage, decode_cli::kVersion},
        decode_cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc)), Decode,
        [](const decode_cli::CommandLine& line) {
            return line.stereogram + ": too large to hold in memory";
        });
}
