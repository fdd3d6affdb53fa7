#pragma once
// The command line of molvex-decode: the separation range, the viewing, the thread
// count, then the stereogram and the depth picture to write.

#include <string>
#include <vector>

#include "stereo/decoder.h"

namespace molvex::decode_cli {

struct CommandLine {
    stereo::DecodeOptions options;
    std::string stereogram;
    std::string output;
    bool help = false;
    bool version = false;
};

// The parsed line, or the reason it is not a valid one (bad usage).
struct ParseResult {
    CommandLine line;
    std::string error;
};

ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

extern const char kUsage[];
extern const char kVersion[];

}  // namespace molvex::decode_cli
