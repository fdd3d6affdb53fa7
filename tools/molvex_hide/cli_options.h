#pragma once
// The command line of molvex-hide: every effect setting and palette choice of the
// menu as an option, then the files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace molvex::cli {

// The recolouring keys O, 0..8 and M.
enum class PaletteChoice { kPattern, kRandom, kColourMap };

struct HideOptions {
    double zScale = 1.0;              // already in the setting's real format and range
    std::optional<long long> repeat;  // as typed; clamped once the pattern is known
    std::string symmetry = "SYMM";    // "LTR", "SYMM" or "RTL"
    bool invert = false;
    std::optional<int> mode;  // 0..6; unset: the mode menu's default
    PaletteChoice palette = PaletteChoice::kPattern;
    int randomDigit = 0;  // the key 0..8 of a random palette
    std::string colourMapFile;
    std::optional<uint32_t> seed;
    bool caption = true;
};

struct Job {
    std::string depth;
    std::string output;
};

struct CommandLine {
    HideOptions options;
    std::string pattern;
    std::string outDir;  // set for a batch
    std::vector<Job> jobs;
    bool help = false;
    bool version = false;
};

// The parsed line, or the reason it is not a valid one (bad usage).
struct ParseResult {
    CommandLine line;
    std::string error;
};

ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// The output of one depth image in a batch: its own file name inside the folder,
// so the extension (and with it the output's format) follows the input's.
std::string BatchOutputName(const std::string& folder, const std::string& depth);

// True when the name ends in ".png", in any case: such an output is written as PNG.
bool NamesPng(const std::string& name);

extern const char kUsage[];
extern const char kVersion[];

}  // namespace molvex::cli
