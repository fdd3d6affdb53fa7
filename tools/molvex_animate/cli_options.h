#pragma once
// The command line of molvex-animate: where the depth frames come from (files, a
// numbered name or a built-in scene), the synthesis settings every frame shares, and
// where the frames go (an animated GIF, a folder of numbered pictures or the window).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "depth/depth_source.h"
#include "stereo/scenes.h"
#include "tools/common/option_reader.h"
#include "tools/common/output_format.h"
#include "tools/common/palette_option.h"

namespace molvex::animate {

// How the pattern is laid across the frames.
enum class Coherence {
    kFixed,   // every frame from the same pattern positions
    kFresh,   // new random dots for every frame
    kSteady,  // what nothing links keeps its pattern pixel in every frame
};

enum class FrameFormat { kPng, kBmp };

using cli::PaletteChoice;

struct FrameRange {
    int first = 0;
    int last = 0;  // inclusive
};

struct AnimateOptions {
    // Depth frames.
    std::optional<stereo::SceneKind> scene;
    std::optional<std::string> text;
    std::optional<std::string> model;  // the model scene's model file
    int32_t width = 640, height = 480;
    // How the text scene's letters and depth frames given as a SOURCE (text:WORDS or
    // a model file) are drawn; their size is width x height.
    depth::SourceSettings source;
    bool sizeGiven = false;
    std::optional<int> count;
    std::optional<int> first;
    // Each frame's synthesis.
    double depthOfField = 1.0 / 3;
    int oversample = 1;
    bool crossEyed = false;  // nearer points get partners further apart
    std::optional<double> repeat;
    bool nearBlack = false;
    PaletteChoice palette = PaletteChoice::kPattern;
    int randomDigit = 0;
    std::string colourMapFile;
    std::optional<uint32_t> seed;
    int threads = 0;  // 0: every core
    // The sequence.
    Coherence coherence = Coherence::kSteady;
    std::optional<FrameRange> range;
    FrameFormat format = FrameFormat::kPng;
    bool formatGiven = false;
    int fps = 20;
    bool play = false;
    bool benchmark = false;
};

struct CommandLine {
    AnimateOptions options;
    std::string pattern;
    std::optional<int> dots;  // the pattern is dots:N
    std::vector<std::string> depthFrames;
    std::string output;  // empty when playing
    bool help = false;
    bool version = false;
};

using ParseResult = cli::Parsed<CommandLine>;

ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

using cli::NamesGif;

extern const char kUsage[];
extern const char kVersion[];

}  // namespace molvex::animate
