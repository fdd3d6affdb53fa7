#include "tools/molvex_hide/cli_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <string_view>

#include "platform/console.h"
#include "tools/molvex_hide/option_values.h"
#include "ui/settings.h"

namespace molvex::cli {

const char kUsage[] =
    "Usage: molvex-hide [OPTION]... DEPTH PATTERN OUTPUT\n"
    "  or:  molvex-hide [OPTION]... --out-dir DIR PATTERN DEPTH...\n"
    "Hide a depth image in a stereogram built from a repeating pattern, with no menu\n"
    "and no window.\n"
    "\n"
    "Depth images and patterns are bitmaps (1, 4, 8, 24 or 32 bits per pixel) or PNG\n"
    "files (palette, grey or colour, 8 or 16 bits). PATTERN may also be dots:N, random\n"
    "dots of N colours (2 to 256, black and white for 2; the constrained method).\n"
    "\n"
    "Two methods:\n"
    "  classic      the menu's H command, byte for byte: a palette image gives its\n"
    "               indices as depths, a grey or colour one its luminance 0..255 as\n"
    "               pixel shifts. The default for indexed depth images (1, 4 and\n"
    "               8-bit bitmaps, palette PNG files).\n"
    "  constrained  depth z from 0 (far) to 1 (near) at the file's full precision,\n"
    "               drawn at the separation 2R(1 - mu z)/(2 - mu z) of the viewing\n"
    "               model, with hidden-surface removal and oversampling. The default\n"
    "               for continuous depth maps (grey or colour PNG files of 8 or 16\n"
    "               bits, 24 and 32-bit bitmaps).\n"
    "An option that belongs to one method chooses it when --method is not given.\n"
    "\n"
    "OUTPUT ending in .png is a PNG file, any other a bitmap: 8-bit palette for the\n"
    "classic method, for the constrained one at --oversample=1, the default (the\n"
    "pattern's palette), and for random dots; else 24-bit colour.\n"
    "\n"
    "Both methods:\n"
    "  --method=M          classic or constrained (default: by the depth image, above)\n"
    "  --repeat=R          repeat width in pixels (default the pattern's width; 128\n"
    "                        for dots). Classic: a whole number, kept within 30 and\n"
    "                        the pattern's width. Constrained: any number from 1 up\n"
    "                        to the picture's width, such as 97.5; the pattern is\n"
    "                        scaled to it (nearest neighbour) when not as wide\n"
    "  --palette=CHOICE    pattern (the pattern's palette, the default),\n"
    "                        random:D (a random palette of degree 2^D, D 0 to 8)\n"
    "                        or map:FILE (a colour-map file over the pattern's);\n"
    "                        the constrained method gives them to the pattern\n"
    "  --seed=N            seed of random palettes and dots (default: the time)\n"
    "  --dpi=D             the resolution the picture is seen at, for --report and\n"
    "                        --eye-separation\n"
    "  --threads=N         rows made on N threads (default every core; the classic\n"
    "                        method runs on one)\n"
    "  --report            after each picture, print its separations, depth levels,\n"
    "                        hidden share and decoded share, with plain warnings\n"
    "  --out-dir=DIR       make one output per DEPTH in DIR, named after it\n"
    "Classic method:\n"
    "  --z-scale=X         depth multiplier, 0 to 2 (default 1)\n"
    "  --symmetry=KIND     ltr, symm or rtl (default symm)\n"
    "  --invert            inverted hide\n"
    "  --mode=N            video mode 0 to 6 whose screen size decides the caption\n"
    "                        (default the mode menu's default for the picture)\n"
    "  --no-caption        leave the caption out of the picture\n"
    "Constrained method:\n"
    "  --near=END          white or black: the near end of the depth map (default\n"
    "                        white)\n"
    "  --depth=MU          depth of field mu, 0 to 1 (default 1/3: the near plane\n"
    "                        repeats at 0.8 R)\n"
    "  --eye-separation=L  with --dpi: the far separation is half of L, a length\n"
    "                        such as 63mm or 2.5in (--dpi alone changes no\n"
    "                        separation)\n"
    "  --oversample=N      build rows N times wider and average, N 1, 2, 4 or 8\n"
    "                        (default 1; 4 gives smoother slopes in twice the\n"
    "                        time)\n"
    "  --colours=256       an oversampled picture as 256 colours, no dithering\n"
    "\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 an input refused or unreadable or an output that cannot\n"
    "be written, 2 bad usage.\n";

const char kVersion[] = "molvex-hide (MOLVEX) 2.0\n";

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
constexpr double kMostEyeSeparationMm = 200;
constexpr int kMostThreads = 1024;
constexpr int kFewestDots = 2;
constexpr int kMostDots = 256;

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

template <typename Number>
bool ParseWhole(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

std::string Not(const std::string& value) {
    return ", not '" + value + "'";
}

std::string RepeatWanted(const std::string& value) {
    return "--repeat wants a whole number, or with the constrained method a number from 1 to "
           "16384" +
           Not(value);
}

// The options that only the classic method reads, as the menu's settings.
std::string ApplyClassic(std::string_view option, const std::string& value, HideOptions& options) {
    const std::string name = "--" + std::string(option);
    if (option == "z-scale") {
        // Read and stored as the Z dialog does: the setting's own real format, then
        // clamped into 0..2.
        double typed = 0;
        if (!ParseReal(value, typed)) return name + " wants a number from 0 to 2" + Not(value);
        double stored = ToReal48(typed);
        if (!(stored >= 0)) stored = 0;
        if (stored > 2) stored = 2;
        options.zScale = stored;
    } else if (option == "symmetry") {
        const std::string kind = Lower(value);
        if (kind == "ltr") {
            options.symmetry = "LTR";
        } else if (kind == "symm") {
            options.symmetry = "SYMM";
        } else if (kind == "rtl") {
            options.symmetry = "RTL";
        } else {
            return name + " wants ltr, symm or rtl" + Not(value);
        }
    } else if (option == "invert") {
        options.invert = true;
    } else if (option == "mode") {
        int mode = -1;
        if (!ParseWhole(value, mode) || mode < 0 || mode > 6) {
            return name + " wants a mode from 0 to 6" + Not(value);
        }
        options.mode = mode;
    } else if (option == "no-caption") {
        options.caption = false;
    }
    return {};
}

std::string ApplyConstrained(std::string_view option, const std::string& value,
                             HideOptions& options) {
    const std::string name = "--" + std::string(option);
    if (option == "near") {
        const std::string end = Lower(value);
        if (end != "white" && end != "black") return name + " wants white or black" + Not(value);
        options.nearBlack = end == "black";
    } else if (option == "depth") {
        const std::optional<double> mu = ParseNumber(value);
        if (!mu || *mu < 0 || *mu > 1) return name + " wants a number from 0 to 1" + Not(value);
        options.depthOfField = *mu;
    } else if (option == "eye-separation") {
        const std::optional<double> mm = ParseLengthMm(value);
        if (!mm || *mm <= 0 || *mm > kMostEyeSeparationMm) {
            return name + " wants a length above 0 and up to 200mm, such as 63mm or 2.5in" +
                   Not(value);
        }
        options.eyeSeparationMm = *mm;
    } else if (option == "oversample") {
        const std::optional<int> n = ParseCount(value);
        if (!n || (*n != 1 && *n != 2 && *n != 4 && *n != 8)) {
            return name + " wants 1, 2, 4 or 8" + Not(value);
        }
        options.oversample = *n;
    } else if (option == "colours") {
        if (value != "256") return name + " wants 256" + Not(value);
        options.colours = 256;
    }
    return {};
}

// Applies one option; returns why its value is refused, or empty.
std::string Apply(const OptionSpec& spec, const std::string& value, CommandLine& line,
                  std::optional<std::string>& outDir) {
    HideOptions& options = line.options;
    const std::string name = "--" + std::string(spec.longName);
    if (spec.scope == Scope::kClassic) return ApplyClassic(spec.longName, value, options);
    if (spec.scope == Scope::kConstrained) return ApplyConstrained(spec.longName, value, options);
    if (spec.longName == "method") {
        const std::string method = Lower(value);
        if (method == "classic") {
            options.method = Method::kClassic;
        } else if (method == "constrained") {
            options.method = Method::kConstrained;
        } else {
            return name + " wants classic or constrained" + Not(value);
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
        const std::string lower = Lower(value);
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
            return name + " wants pattern, random:0 to random:8 or map:FILE" + Not(value);
        }
    } else if (spec.longName == "seed") {
        uint32_t seed = 0;
        if (!ParseWhole(value, seed)) {
            return name + " wants a whole number from 0 to 4294967295" + Not(value);
        }
        options.seed = seed;
    } else if (spec.longName == "dpi") {
        const std::optional<double> dpi = ParseNumber(value);
        if (!dpi || *dpi <= 0 || *dpi > kMostDpi) {
            return name + " wants a number above 0 and up to 10000" + Not(value);
        }
        options.dpi = dpi;
    } else if (spec.longName == "threads") {
        const std::optional<int> threads = ParseCount(value);
        if (!threads || *threads < 1 || *threads > kMostThreads) {
            return name + " wants a whole number from 1 to 1024" + Not(value);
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
    return name.size() >= 4 && Lower(std::string_view(name).substr(name.size() - 4)) == ".png";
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
