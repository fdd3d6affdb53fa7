#include "tools/molvex_hide/cli_options.h"

#include <charconv>
#include <filesystem>
#include <string_view>

#include "platform/console.h"
#include "tools/molvex_hide/method_options.h"
#include "tools/molvex_hide/option_values.h"

namespace molvex::cli {

namespace {

// Which method an option belongs to: one that belongs to a single method chooses it
// when --method is not given, and is refused with the other.
enum class Scope { kBoth, kClassic, kConstrained };

struct OptionSpec {
    std::string_view longName;
    bool takesValue;
    Scope scope;
};

constexpr OptionSpec kOptions[] = {
    {"method", true, Scope::kBoth},
    {"repeat", true, Scope::kBoth},
    {"palette", true, Scope::kBoth},
    {"seed", true, Scope::kBoth},
    {"dpi", true, Scope::kBoth},
    {"threads", true, Scope::kBoth},
    {"report", false, Scope::kBoth},
    {"out-dir", true, Scope::kBoth},
    {"help", false, Scope::kBoth},
    {"version", false, Scope::kBoth},
    {"z-scale", true, Scope::kClassic},
    {"symmetry", true, Scope::kClassic},
    {"invert", false, Scope::kClassic},
    {"mode", true, Scope::kClassic},
    {"no-caption", false, Scope::kClassic},
    {"near", true, Scope::kConstrained},
    {"depth", true, Scope::kConstrained},
    {"eye-separation", true, Scope::kConstrained},
    {"oversample", true, Scope::kConstrained},
    {"colours", true, Scope::kConstrained},
};

constexpr double kFewestRepeat = 1;
constexpr double kMostRepeat = 16384;
constexpr double kMostDpi = 10000;
constexpr int kMostThreads = 1024;
constexpr int kFewestDots = 2;
constexpr int kMostDots = 256;

template <typename Number>
bool ParseWhole(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

std::string RepeatWanted(const std::string& value) {
    return "--repeat wants a whole number, or with the constrained method a number from 1 to "
           "16384" +
           NotValue(value);
}

// Applies one option; returns why its value is refused, or empty.
std::string Apply(const OptionSpec& spec, const std::string& value, CommandLine& line,
                  std::optional<std::string>& outDir) {
    HideOptions& options = line.options;
    const std::string name = "--" + std::string(spec.longName);
    if (spec.scope == Scope::kClassic) return ApplyClassicOption(spec.longName, value, options);
    if (spec.scope == Scope::kConstrained)
        return ApplyConstrainedOption(spec.longName, value, options);
    if (spec.longName == "method") {
        const std::string method = Lowercase(value);
        if (method == "classic") {
            options.method = Method::kClassic;
        } else if (method == "constrained") {
            options.method = Method::kConstrained;
        } else {
            return name + " wants classic or constrained" + NotValue(value);
        }
    } else if (spec.longName == "repeat") {
        long long typed = 0;
        if (ParseInteger(value, typed)) {
            options.repeat = typed;
            options.repeatWidth = static_cast<double>(typed);
        } else {
            const std::optional<double> width = ParseNumber(value);
            if (!width || *width < kFewestRepeat || *width > kMostRepeat)
                return RepeatWanted(value);
            options.repeat.reset();
            options.repeatWidth = width;
        }
    } else if (spec.longName == "palette") {
        const std::string lower = Lowercase(value);
        if (lower == "pattern") {
            options.palette = PaletteChoice::kPattern;
        } else if (lower.starts_with("random:") && lower.size() == 8 && lower[7] >= '0' &&
                   lower[7] <= '8') {
            options.palette = PaletteChoice::kRandom;
            options.randomDigit = lower[7] - '0';
        } else if (lower.starts_with("map:") && value.size() > 4) {
            options.palette = PaletteChoice::kColourMap;
            options.colourMapFile = value.substr(4);
        } else {
            return name + " wants pattern, random:0 to random:8 or map:FILE" + NotValue(value);
        }
    } else if (spec.longName == "seed") {
        uint32_t seed = 0;
        if (!ParseWhole(value, seed)) {
            return name + " wants a whole number from 0 to 4294967295" + NotValue(value);
        }
        options.seed = seed;
    } else if (spec.longName == "dpi") {
        const std::optional<double> dpi = ParseNumber(value);
        if (!dpi || *dpi <= 0 || *dpi > kMostDpi) {
            return name + " wants a number above 0 and up to 10000" + NotValue(value);
        }
        options.dpi = dpi;
    } else if (spec.longName == "threads") {
        const std::optional<int> threads = ParseCount(value);
        if (!threads || *threads < 1 || *threads > kMostThreads) {
            return name + " wants a whole number from 1 to 1024" + NotValue(value);
        }
        options.threads = *threads;
    } else if (spec.longName == "report") {
        options.report = true;
    } else if (spec.longName == "out-dir") {
        if (value.empty()) return name + " wants a folder";
        outDir = value;
    } else if (spec.longName == "help") {
        line.help = true;
    } else if (spec.longName == "version") {
        line.version = true;
    }
    return {};
}

// The first option given that belongs to one method only, as typed.
struct MethodClues {
    std::string classic;
    std::string constrained;
};

// Settles the method the options name or imply; returns why they clash, or empty.
std::string SettleMethod(const MethodClues& clues, HideOptions& options) {
    const std::optional<Method> named = options.method;
    if (named == Method::kClassic && !clues.constrained.empty()) {
        return clues.constrained + " is for the constrained method, not --method=classic";
    }
    if (named == Method::kConstrained && !clues.classic.empty()) {
        return clues.classic + " is for the classic method, not --method=constrained";
    }
    if (!named && !clues.classic.empty() && !clues.constrained.empty()) {
        return clues.classic + " is for the classic method and " + clues.constrained +
               " for the constrained one; give the options of one method";
    }
    if (!named && !clues.classic.empty()) options.method = Method::kClassic;
    if (!named && !clues.constrained.empty()) options.method = Method::kConstrained;
    // A fraction of a pixel is no repeat the classic method can draw; it is refused
    // here too when the method is left to the depth image, so that the same line
    // never works for one input and not another in a batch.
    if (options.repeatWidth && !options.repeat && options.method != Method::kConstrained) {
        return "--repeat takes a fraction of a pixel only with --method=constrained";
    }
    if (options.method == Method::kConstrained && options.repeat &&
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

const OptionSpec* FindLong(std::string_view name) {
    for (const OptionSpec& spec : kOptions) {
        if (spec.longName == name) return &spec;
    }
    return nullptr;
}

}  // namespace

bool NamesPng(const std::string& name) {
    return name.size() >= 4 && Lowercase(std::string_view(name).substr(name.size() - 4)) == ".png";
}

Method MethodFor(const HideOptions& options, bool indexedDepth) {
    return options.method.value_or(indexedDepth ? Method::kClassic : Method::kConstrained);
}

std::string BatchOutputName(const std::string& folder, const std::string& depth) {
    return (std::filesystem::path(folder) / std::filesystem::path(depth).filename()).string();
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    CommandLine& line = result.line;
    std::optional<std::string> outDir;
    std::vector<std::string> files;
    bool optionsEnded = false;
    MethodClues clues;

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!argument.starts_with("--")) {
            result.error = "unknown option '" + argument + "'";
            return result;
        }
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(2, equals - 2);
        const OptionSpec* spec = FindLong(name);
        const std::string shown = "--" + name;
        std::optional<std::string> value;
        if (equals != std::string::npos) value = argument.substr(equals + 1);
        if (!spec) {
            result.error = "unknown option '" + shown + "'";
            return result;
        }
        if (!spec->takesValue && value) {
            result.error = "option '" + shown + "' takes no value";
            return result;
        }
        if (spec->takesValue && !value) {
            if (i + 1 == arguments.size()) {
                result.error = "option '" + shown + "' wants a value";
                return result;
            }
            value = arguments[++i];
        }
        if (std::string error = Apply(*spec, value.value_or(""), line, outDir); !error.empty()) {
            result.error = error;
            return result;
        }
        std::string& clue = spec->scope == Scope::kClassic ? clues.classic : clues.constrained;
        if (spec->scope != Scope::kBoth && clue.empty()) clue = shown;
    }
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
    if (std::string error = SettleMethod(clues, line.options); !error.empty()) {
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
            line.jobs.push_back(Job{files[i], BatchOutputName(*outDir, files[i])});
        }
        return result;
    }
    if (files.size() != 3) {
        result.error = files.size() < 3 ? "missing file operand: DEPTH PATTERN OUTPUT wanted"
                                        : "too many file operands (use --out-dir for many depth "
                                          "images)";
        return result;
    }
    line.pattern = files[1];
    line.jobs.push_back(Job{files[0], files[2]});
    return result;
}

}  // namespace molvex::cli
