#include "tools/molvex_hide/cli_options.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "platform/console.h"
#include "tools/common/depth_source_options.h"
#include "tools/common/option_reader.h"
#include "tools/common/option_values.h"
#include "tools/common/palette_option.h"
#include "tools/molvex_hide/method_options.h"

namespace molvex::cli {

namespace {

// Which method an option belongs to: one that belongs to a single method chooses it
// when --method is not given, and is refused with the other.
enum class Scope { kBoth, kClassic, kConstrained };

constexpr OptionSpec kOptions[] = {
    {"method", true},      {"repeat", true},         {"palette", true},     {"seed", true},
    {"dpi", true},         {"threads", true},        {"report", false},     {"out-dir", true},
    {"help", false},       {"version", false},       {"z-scale", true},     {"symmetry", true},
    {"invert", false},     {"mode", true},           {"no-caption", false}, {"near", true},
    {"depth", true},       {"eye-separation", true}, {"oversample", true},  {"colours", true},
    {"cross-eyed", false}, {"format", true},         {"size", true},        {"font", true},
    {"bevel", true},       {"view", true},           {"perspective", true},
};

constexpr std::string_view kClassicOptions[] = {"z-scale", "symmetry", "invert", "mode",
                                                "no-caption"};
constexpr std::string_view kConstrainedOptions[] = {"near",       "depth",   "eye-separation",
                                                    "oversample", "colours", "cross-eyed"};

Scope ScopeOf(std::string_view option) {
    if (std::ranges::find(kClassicOptions, option) != std::end(kClassicOptions)) {
        return Scope::kClassic;
    }
    if (std::ranges::find(kConstrainedOptions, option) != std::end(kConstrainedOptions)) {
        return Scope::kConstrained;
    }
    return Scope::kBoth;
}

constexpr double kFewestRepeat = 1;
constexpr double kMostRepeat = 16384;
constexpr double kMostDpi = 10000;
constexpr int kMostThreads = 1024;
constexpr int kFewestDots = 2;
constexpr int kMostDots = 256;

std::string RepeatWanted(const std::string& value) {
    return "--repeat wants a whole number, or with the constrained method a number from 1 to "
           "16384" +
           NotValue(value);
}

// Applies one option; returns why its value is refused, or empty.
std::string Apply(std::string_view option, const std::string& value, CommandLine& line,
                  std::optional<std::string>& outDir, bool& formatGiven) {
    HideOptions& options = line.options;
    const std::string name = "--" + std::string(option);
    if (ScopeOf(option) == Scope::kClassic) return ApplyClassicOption(option, value, options);
    if (ScopeOf(option) == Scope::kConstrained)
        return ApplyConstrainedOption(option, value, options);
    if (IsDepthSourceOption(option)) return ApplyDepthSourceOption(option, value, options.source);
    if (option == "method") {
        const std::string method = Lowercase(value);
        if (method == "classic") {
            options.method = Method::kClassic;
        } else if (method == "constrained") {
            options.method = Method::kConstrained;
        } else {
            return name + " wants classic or constrained" + NotValue(value);
        }
    } else if (option == "repeat") {
        long long typed = 0;
        if (ParseInteger(value, typed)) {
            // No method draws a repeat below one pixel; the classic one keeps a
            // positive width within 30 and the pattern's width, as its menu does.
            if (typed < kFewestRepeat) return RepeatWanted(value);
            options.repeat = typed;
            options.repeatWidth = static_cast<double>(typed);
        } else {
            const std::optional<double> width = ParseNumber(value);
            if (!width || *width < kFewestRepeat || *width > kMostRepeat)
                return RepeatWanted(value);
            options.repeat.reset();
            options.repeatWidth = width;
        }
    } else if (option == "palette") {
        return ApplyPaletteOption(value, options);
    } else if (option == "seed") {
        options.seed = ParseSeed(value);
        if (!options.seed) {
            return name + " wants a whole number from 0 to 4294967295" + NotValue(value);
        }
    } else if (option == "dpi") {
        const std::optional<double> dpi = ParseNumber(value);
        if (!dpi || *dpi <= 0 || *dpi > kMostDpi) {
            return name + " wants a number above 0 and up to 10000" + NotValue(value);
        }
        options.dpi = dpi;
    } else if (option == "threads") {
        const std::optional<int> threads = ParseWholeWithin(value, 1, kMostThreads);
        if (!threads) {
            return name + " wants a whole number from 1 to 1024" + NotValue(value);
        }
        options.threads = *threads;
    } else if (option == "report") {
        options.report = true;
    } else if (option == "out-dir") {
        if (value.empty()) return name + " wants a folder";
        outDir = value;
    } else if (option == "format") {
        const std::optional<PictureFormat> format = FormatNamed("." + Lowercase(value));
        if (!format) return name + " wants png or bmp" + NotValue(value);
        line.batchFormat = *format;
        options.bmpToStandardOutput = *format == PictureFormat::kBmp;
        formatGiven = true;
    } else if (option == "help") {
        line.help = true;
    } else if (option == "version") {
        line.version = true;
    }
    return {};
}

// The first option given that belongs to one method only, as typed.
struct MethodClues {
    std::string classic;
    std::string constrained;
};

// Checks the options against the method --method names, or the one the options of
// a single method call for (which the depth images must then get); returns why they
// clash, or empty. Only --method sets the method.
std::string SettleMethod(const MethodClues& clues, CommandLine& line) {
    HideOptions& options = line.options;
    const std::optional<Method> named = options.method;
    if (named == Method::kClassic && !clues.constrained.empty()) {
        return clues.constrained + " is for the constrained method, not --method=classic";
    }
    if (named == Method::kConstrained && !clues.classic.empty()) {
        return clues.classic + " is for the classic method, not --method=constrained" +
               ConstrainedCounterpart(clues.classic);
    }
    if (!named && !clues.classic.empty() && !clues.constrained.empty()) {
        return clues.classic + " is for the classic method and " + clues.constrained +
               " for the constrained one; give the options of one method";
    }
    if (!named && !clues.classic.empty()) line.methodClue = {clues.classic, Method::kClassic};
    if (!named && !clues.constrained.empty())
        line.methodClue = {clues.constrained, Method::kConstrained};
    const std::optional<Method> implied =
        named ? named : (line.methodClue ? std::optional(line.methodClue->method) : std::nullopt);
    if (implied == Method::kConstrained && options.repeat &&
        (*options.repeat < kFewestRepeat || *options.repeat > kMostRepeat)) {
        return RepeatWanted(std::to_string(*options.repeat));
    }
    if (options.eyeSeparationMm && !options.dpi) {
        return "--eye-separation needs --dpi, the resolution the picture is seen at";
    }
    if (options.eyeSeparationMm && options.repeatWidth) {
        return "--repeat and --eye-separation both set the repeat width; give one";
    }
    if (options.colours && options.oversample == 1) {
        return "--colours is for oversampled pictures (--oversample 2, 4 or 8); at 1 the "
               "picture keeps the pattern's palette";
    }
    return {};
}

}  // namespace

std::string ConstrainedCounterpart(const std::string& option) {
    return option == "--invert"
               ? " (the constrained method turns its depth round with --near=black)"
               : "";
}

bool WritesPng(const HideOptions& options, const std::string& output) {
    return OutputFormat(output,
                        options.bmpToStandardOutput ? PictureFormat::kBmp : PictureFormat::kPng) ==
           PictureFormat::kPng;
}

Method MethodFor(const HideOptions& options, bool indexedDepth) {
    return options.method.value_or(indexedDepth ? Method::kClassic : Method::kConstrained);
}

std::string BatchOutputName(const std::string& folder, const std::string& depth,
                            PictureFormat format) {
    std::filesystem::path name = std::filesystem::path(depth).filename();
    name.replace_extension(ExtensionOf(format));
    return (std::filesystem::path(folder) / name).string();
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    CommandLine& line = result.line;
    std::optional<std::string> outDir;
    bool formatGiven = false;
    std::vector<std::string> files;
    MethodClues clues;
    std::string repeatTyped;
    const auto handle = [&](std::string_view option, const std::string& value) {
        std::string error = Apply(option, value, line, outDir, formatGiven);
        if (option == "repeat") repeatTyped = value;
        const Scope scope = ScopeOf(option);
        std::string& clue = scope == Scope::kClassic ? clues.classic : clues.constrained;
        if (error.empty() && scope != Scope::kBoth && clue.empty())
            clue = "--" + std::string(option);
        return error;
    };
    result.error = ReadArguments(arguments, kOptions, handle, files);
    if (!result.error.empty()) return result;
    if (line.help || line.version) return result;

    const size_t patternAt = outDir ? 0 : 1;
    if (patternAt < files.size()) {
        if (const std::optional<int> dots = ParseDotsPattern(files[patternAt])) {
            if (*dots < kFewestDots || *dots > kMostDots) {
                result.error =
                    "the pattern dots:N wants N from 2 to 256, not '" + files[patternAt] + "'";
                return result;
            }
            line.dots = *dots;
            if (clues.constrained.empty()) clues.constrained = "a dots:N pattern";
        }
    }
    // A fraction of a pixel is no repeat the classic method can draw: such a repeat
    // belongs to the constrained method as its own options do.
    const HideOptions& options = line.options;
    if (options.repeatWidth && !options.repeat && clues.constrained.empty()) {
        clues.constrained = "--repeat=" + repeatTyped + " (a fraction of a pixel)";
    }
    if (std::string error = SettleMethod(clues, line); !error.empty()) {
        result.error = error;
        return result;
    }

    if (outDir) {
        if (files.size() < 2) {
            result.error = "--out-dir wants a pattern and at least one depth image";
            return result;
        }
        line.pattern = files[0];
        line.outDir = *outDir;
        for (size_t i = 1; i < files.size(); ++i) {
            line.jobs.push_back(
                Job{files[i], BatchOutputName(*outDir, files[i], line.batchFormat)});
        }
        return result;
    }

    if (files.size() != 3) {
        result.error = files.size() < 3 ? "missing file operand: DEPTH PATTERN OUTPUT wanted"
                                        : "too many file operands (use --out-dir for many depth "
                                          "images)";
        return result;
    }
    // Standard output (or a device, a FIFO) holds what --format says; a file, what
    // its name says.
    const bool stream = IsStream(files[2]);
    if (formatGiven && !stream) {
        result.error =
            "--format is for --out-dir and an OUTPUT of -; a file's own name gives its "
            "format";
        return result;
    }
    if (!stream && !FormatNamed(files[2])) {
        result.error = UnwritableName(files[2]);
        return result;
    }
    line.pattern = files[1];
    line.jobs.push_back(Job{files[0], files[2]});
    return result;
}

}  // namespace molvex::cli
