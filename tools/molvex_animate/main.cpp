// molvex-animate: moving stereograms from a sequence of depth frames or a built-in
// scene, as an animated GIF, a folder of numbered pictures, or live in the window.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "image/output_file.h"
#include "stereo/frames.h"
#include "stereo/recolouring.h"
#include "tools/common/failure.h"
#include "tools/common/progress_line.h"
#include "tools/common/tool_start.h"
#include "tools/molvex_animate/cli_options.h"
#include "tools/molvex_animate/depth_frames.h"
#include "tools/molvex_animate/frame_maker.h"
#include "tools/molvex_animate/player.h"
#include "tools/molvex_animate/render.h"

namespace {

using namespace molvex::animate;
namespace cli = molvex::cli;

using molvex::cli::kDone;

constexpr char kTool[] = "molvex-animate";
// Without --seed every run draws the same dots and palettes, so that parts of one
// animation rendered apart agree.
constexpr uint32_t kDefaultSeed = 1;
// The depth frames a player keeps rather than make again on every round.
constexpr size_t kPlayerDepthBytes = size_t{512} << 20;

// No output may write over the depth frames or the pattern it reads: a GIF, or any
// picture a folder output would get.
void RefuseOverwritingInputs(const DepthFrames& frames, const CommandLine& line,
                             molvex::stereo::FrameSpan span) {
    std::vector<std::string> inputs = frames.Files();
    if (!line.dots) inputs.push_back(line.pattern);
    std::vector<std::string> outputs;
    if (NamesGif(line.output)) {
        outputs.push_back(line.output);
    } else {
        const char* extension = line.options.format == FrameFormat::kPng ? "png" : "bmp";
        for (int frame = span.first; frame <= span.last; ++frame) {
            outputs.push_back((std::filesystem::path(line.output) /
                               molvex::stereo::FrameFileName(frame, extension))
                                  .string());
        }
    }
    const char* instead = NamesGif(line.output) ? "output" : "folder";
    for (const std::string& output : outputs) {
        for (const std::string& input : inputs) {
            if (molvex::image::SameFile(output, input)) {
                cli::Fail(output + ": would write over the input " + input + "; choose another " +
                          instead);
            }
        }
    }
}

int Run(const CommandLine& line) {
    const AnimateOptions& options = line.options;
    const DepthFrames frames = DepthFrames::Open(line);
    molvex::stereo::FrameSpan span = frames.Span();
    if (options.range) {
        if (options.range->first < span.first || options.range->last > span.last) {
            return cli::ReportBadUsage(
                kTool, "--range " + std::to_string(options.range->first) + "-" +
                           std::to_string(options.range->last) + " lies outside the frames " +
                           std::to_string(span.first) + "-" + std::to_string(span.last));
        }
        span = {options.range->first, options.range->last};
    }
    if (options.palette == PaletteChoice::kColourMap &&
        !molvex::stereo::ColourMapReadable(options.colourMapFile)) {
        cli::Fail(options.colourMapFile + ": cannot open the colour map");
    }
    const uint32_t seed = options.seed.value_or(kDefaultSeed);
    FrameMaker maker(frames, line, seed);
    molvex::stereo::Recolouring palette(maker.Pattern().palette, options.colourMapFile, seed);
    if (options.palette == PaletteChoice::kRandom) palette.Recolour('0' + options.randomDigit);
    if (options.palette == PaletteChoice::kColourMap && !palette.Recolour('M')) {
        cli::Fail(options.colourMapFile + ": cannot be read as a colour map");
    }
    maker.SetColours(palette.Colours());

    if (options.play) {
        maker.KeepDepthFrames(kPlayerDepthBytes);
        return Play(maker, palette,
                    PlaySettings{span, frames.Width(), frames.Height(), options.fps,
                                 options.threads, options.benchmark});
    }
    RenderPlan plan{span,        frames.Width(), frames.Height(), options.threads,
                    options.fps, options.format, line.output};
    // Frames done of the span on the terminal; destroyed, and so wiped, before any
    // message of a failure.
    molvex::cli::ProgressLine progress(span.last - span.first + 1);
    const std::string label = "frames of " + line.output;
    progress.Show(0, label);
    plan.frameWritten = [&](int frame) { progress.Show(frame - span.first + 1, label); };
    // Standard output takes one file: the animation as a GIF, or a single frame as
    // a picture.
    if (line.output == molvex::image::kStandardOutput) {
        span.first == span.last ? RenderPicture(maker, plan) : RenderGif(maker, plan);
        return kDone;
    }
    RefuseOverwritingInputs(frames, line, span);
    if (NamesGif(line.output)) {
        RenderGif(maker, plan);
    } else {
        RenderFolder(maker, plan);
    }
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    return cli::RunTool(
        {kTool, kUsage, kVersion},
        ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc)), Run,
        [](const CommandLine&) { return "the frames are too large to hold in memory"; });
}
