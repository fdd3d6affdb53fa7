#pragma once
// The command line of molvex-depth: a SOURCE, an OUTPUT and how to draw it.

#include <string>
#include <vector>

#include "depth/depth_source.h"

namespace molvex::depth_cli {

struct CommandLine {
    std::string source;
    std::string output;
    depth::SourceSettings settings;
    bool help = false;
    bool version = false;
};

// The parsed line, or the reason it is not a valid one (bad usage).
struct ParseResult {
    CommandLine line;
    std::string error;
};

ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

extern const std::string kUsage;
extern const char kVersion[];

}  // namespace molvex::depth_cli
