#pragma once
// The command line of molvex-pair: how the views are shown, the viewing model that
// sets their disparity, then the picture, its depth map and the output.

#include <optional>
#include <string>
#include <vector>

#include "depth/depth_source.h"
#include "stereo/anaglyph.h"
#include "stereo/viewing_model.h"

namespace molvex::pair_cli {

enum class PairKind { kSideBySide, kCross, kAnaglyph, kWiggle };

struct CommandLine {
    PairKind kind = PairKind::kSideBySide;
    stereo::AnaglyphColours anaglyph = stereo::AnaglyphColours::kPlain;
    int frames = 2;  // wiggle
    int fps = 8;     // wiggle
    stereo::ViewingModel model;
    bool nearBlack = false;
    // How a depth SOURCE (text:WORDS or a model) is drawn; its size is the picture's.
    depth::SourceSettings source;
    int threads = 0;
    std::string picture, depth, output;
    bool help = false;
    bool version = false;
};

// The parsed line, or the reason it is not a valid one (bad usage).
struct ParseResult {
    CommandLine line;
    std::string error;
};

ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// The GIF delay for fps frames a second: GIF delays are whole hundredths of a
// second, so 100 / fps rounded to the nearest.
int GifDelayCentiseconds(int fps);

extern const char kUsage[];
extern const char kVersion[];

}  // namespace molvex::pair_cli
