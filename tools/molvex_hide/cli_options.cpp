#include "tools/molvex_hide/cli_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <string_view>

#include "platform/console.h"
#include "ui/settings.h"

namespace molvex::cli {

const char kUsage[] =
    "Usage: molvex-hide [OPTION]... DEPTH PATTERN OUTPUT\n"
    "  or:  molvex-hide [OPTION]... --out-dir DIR PATTERN DEPTH...\n"
    "Hide a depth image in a stereogram built from a repeating pattern, as the MOLVEX\n"
    "menu's H command does, with no menu and no window.\n"
    "\n"
    "Depth images and patterns are bitmaps (1, 4, 8, 24 or 32 bits per pixel) or PNG\n"
    "files. A palette image gives its indices as depths; a grey or colour image gives\n"
    "its luminance. A colour pattern is reduced to 256 colours. An OUTPUT ending in\n"
    ".png is written as an 8-bit palette PNG, any other as an 8-bit bitmap.\n"
    "\n"
    "  --z-scale=X        depth multiplier, 0 to 2 (default 1)\n"
    "  --repeat=N         repeat width in pixels, kept within 30 and the pattern's\n"
    "                       width (default the pattern's width)\n"
    "  --symmetry=KIND    ltr, symm or rtl (default symm)\n"
    "  --invert           inverted hide\n"
    "  --mode=N           video mode 0 to 6 whose screen size decides the caption\n"
    "                       (default the mode menu's default for the picture)\n"
    "  --palette=CHOICE   pattern (the pattern's palette, the default),\n"
    "                       random:D (a random palette of degree 2^D, D 0 to 8)\n"
    "                       or map:FILE (a colour-map file)\n"
    "  --seed=N           seed of the random palettes (default: the time of day)\n"
    "  --no-caption       leave the caption out of the picture\n"
    "  --out-dir=DIR      make one output per DEPTH in DIR, named after it\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 an input refused or unreadable or an output that cannot\n"
    "be written, 2 bad usage.\n";

const char kVersion[] = "molvex-hide (MOLVEX) 2.0\n";

namespace {

struct OptionSpec {
    std::string_view longName;
    bool takesValue;
};

constexpr OptionSpec kOptions[] = {
    {"z-scale", true}, {"repeat", true},  {"symmetry", true}, {"invert", false},
    {"mode", true},    {"palette", true}, {"seed", true},     {"no-caption", false},
    {"out-dir", true}, {"help", false},   {"version", false},
};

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

// Applies one option; returns why its value is refused, or empty.
std::string Apply(const OptionSpec& spec, const std::string& value, CommandLine& line,
                  std::optional<std::string>& outDir) {
    HideOptions& options = line.options;
    const std::string name = "--" + std::string(spec.longName);
    if (spec.longName == "z-scale") {
        // Read and stored as the Z dialog does: the setting's own real format, then
        // clamped into 0..2.
        double typed = 0;
        if (!ParseReal(value, typed))
            return name + " wants a number from 0 to 2, not '" + value + "'";
        double stored = ToReal48(typed);
        if (!(stored >= 0)) stored = 0;
        if (stored > 2) stored = 2;
        options.zScale = stored;
    } else if (spec.longName == "repeat") {
        long long typed = 0;
        if (!ParseInteger(value, typed)) return name + " wants a whole number, not '" + value + "'";
        options.repeat = typed;
    } else if (spec.longName == "symmetry") {
        const std::string kind = Lower(value);
        if (kind == "ltr") {
            options.symmetry = "LTR";
        } else if (kind == "symm") {
            options.symmetry = "SYMM";
        } else if (kind == "rtl") {
            options.symmetry = "RTL";
        } else {
            return name + " wants ltr, symm or rtl, not '" + value + "'";
        }
    } else if (spec.longName == "invert") {
        options.invert = true;
    } else if (spec.longName == "mode") {
        int mode = -1;
        if (!ParseWhole(value, mode) || mode < 0 || mode > 6) {
            return name + " wants a mode from 0 to 6, not '" + value + "'";
        }
        options.mode = mode;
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
            return name + " wants pattern, random:0 to random:8 or map:FILE, not '" + value + "'";
        }
    } else if (spec.longName == "seed") {
        uint32_t seed = 0;
        if (!ParseWhole(value, seed)) {
            return name + " wants a whole number from 0 to 4294967295, not '" + value + "'";
        }
        options.seed = seed;
    } else if (spec.longName == "no-caption") {
        options.caption = false;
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

std::string BatchOutputName(const std::string& folder, const std::string& depth) {
    return (std::filesystem::path(folder) / std::filesystem::path(depth).filename()).string();
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    CommandLine& line = result.line;
    std::optional<std::string> outDir;
    std::vector<std::string> files;
    bool optionsEnded = false;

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
    }
    if (line.help || line.version) return result;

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
