#pragma once
// The command line of molvex-decode: the separation range, the viewing, the thread
// count, then the stereogram and the depth picture to write.

#include <string>
#include <vector>

#include "stereo/decoder.h"
#include "tools/common/option_reader.h"

namespace molvex::decode_cli {

struct CommandLine {
    stereo::DecodeOptions options;
    std::string stereogram;
    std::string output;
    bool help = false;
    bool version = false;
};

using ParseResult = cli::Parsed<CommandLine>;

ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

extern const char kUsage[];
extern const char kVersion[];

}  // namespace molvex::decode_cli
