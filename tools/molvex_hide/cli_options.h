#pragma once
// The command line of molvex-hide: every effect setting and palette choice of the
// menu as an option, then the files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "depth/depth_source.h"
#include "tools/common/option_reader.h"
#include "tools/common/output_format.h"
#include "tools/common/palette_option.h"

namespace molvex::cli {

// Classic: the menu's link-and-copy. Constrained: the viewing model's separations,
// hidden-surface removal and oversampling.
enum class Method { kClassic, kConstrained };

// The oversampling used when none is asked for. Decoded back, a 1920 x 1080 sphere in
// a torus has as many pixels within 1 px of their separation at N = 1 as at 2, 4 or
// 8 (96.8%, 95.7%, 96.0%, 95.8% with an image pattern; 98.8% to 97.0% with dots), in
// half the time of N = 4, and keeps the pattern's own palette. Oversampling pays at
// finer tolerances: within a third of a pixel N = 4 gives 95.7% to N = 1's 94.5%,
// and four times the depth levels, for slopes without terraces; 8 adds nothing.
constexpr int kDefaultOversample = 1;

struct HideOptions {
    // Unset: the depth image's kind decides (see MethodFor).
    std::optional<Method> method;

    // Both methods.
    std::optional<long long> repeat;    // whole, as typed; clamped once the pattern is known
    std::optional<double> repeatWidth;  // the same, or a fraction (constrained only)
    PaletteChoice palette = PaletteChoice::kPattern;
    int randomDigit = 0;  // the key 0..8 of a random palette
    std::string colourMapFile;
    std::optional<uint32_t> seed;
    std::optional<double> dpi;
    int threads = 0;  // 0: every core (the classic method always runs on one)
    bool report = false;
    bool bmpToStandardOutput = false;  // --format=bmp: an OUTPUT of - is a bitmap
    depth::SourceSettings source;      // how a depth SOURCE (text:WORDS or a model) is drawn

    // The classic method only.
    double zScale = 1.0;            // already in the setting's real format and range
    std::string symmetry = "SYMM";  // "LTR", "SYMM" or "RTL"
    bool invert = false;
    std::optional<int> mode;  // 0..6; unset: the mode menu's default
    bool caption = true;

    // The constrained method only.
    bool nearBlack = false;
    double depthOfField = 1.0 / 3;
    std::optional<double> eyeSeparationMm;
    int oversample = kDefaultOversample;
    // 256: a palette picture, a pattern of more colours and an oversampled picture's
    // averages reduced to it; 0: a palette picture only where the pattern is one.
    int colours = 0;
    bool crossEyed = false;
};

// The first option given that belongs to one method only (or "a dots:N pattern"),
// when --method is not given: the depth image's kind must choose that method.
struct MethodClue {
    std::string option;
    Method method = Method::kClassic;
};

struct Job {
    std::string depth;
    std::string output;
};

struct CommandLine {
    HideOptions options;
    std::string pattern;
    int dots = 0;        // N of a "dots:N" pattern, 0 for a pattern file
    std::string outDir;  // set for a batch
    PictureFormat batchFormat = PictureFormat::kPng;
    std::vector<Job> jobs;
    std::optional<MethodClue> methodClue;
    bool help = false;
    bool version = false;
};

using ParseResult = cli::Parsed<CommandLine>;

ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// The method for a depth image of this kind: the one --method names, else the
// classic for indexed pictures and the constrained for grey and colour ones. Options
// of one method never choose it: they are refused when the kind chooses the other.
Method MethodFor(const HideOptions& options, bool indexedDepth);

// The output of one depth image in a batch: its name inside the folder, with the
// extension of the format it is written in.
std::string BatchOutputName(const std::string& folder, const std::string& depth,
                            PictureFormat format);

// Whether this output is written as PNG: by its name, or for standard output ("-"),
// a device or a FIFO unless --format=bmp.
bool WritesPng(const HideOptions& options, const std::string& output);

// For an option of the classic method refused with the constrained one: the words
// that point to the constrained method's own option for the same work, or empty.
std::string ConstrainedCounterpart(const std::string& option);

extern const std::string kUsage;
extern const char kVersion[];

}  // namespace molvex::cli
