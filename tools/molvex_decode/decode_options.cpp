#include "tools/molvex_decode/decode_options.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace molvex::decode_cli {

const char kUsage[] =
    "Usage: molvex-decode [OPTION]... STEREOGRAM OUTPUT.png\n"
    "Recover the depth a stereogram hides and write it as an 8-bit grey PNG of the\n"
    "same size, white nearest.\n"
    "\n"
    "The stereogram is a PNG file or a Windows bitmap, made of random dots or of a\n"
    "repeating pattern. The far and near separations are found from the picture\n"
    "itself unless given.\n"
    "\n"
    "  --min-separation=PX  the smallest separation to look for (default 16)\n"
    "  --max-separation=PX  the largest separation to look for (default half the\n"
    "                         picture's width); with both, the range is taken as given\n"
    "  --cross-eyed         the picture is for crossed eyes: its nearest points are\n"
    "                         the ones whose partners lie furthest apart\n"
    "  --threads=N          threads to match rows on (default every core)\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Prints the separations found and the share of pixels matched clearly.\n"
    "Exit status: 0 done, 1 a stereogram refused or unreadable or an output that\n"
    "cannot be written, 2 bad usage.\n";

const char kVersion[] = "molvex-decode (MOLVEX) 2.0\n";

namespace {

struct OptionSpec {
    std::string_view name;
    bool takesValue;
};

constexpr OptionSpec kOptions[] = {
    {"min-separation", true}, {"max-separation", true}, {"cross-eyed", false},
    {"threads", true},        {"help", false},          {"version", false},
};

const OptionSpec* Find(std::string_view name) {
    for (const OptionSpec& spec : kOptions) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

std::optional<double> Pixels(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (!std::isfinite(value) || value < 2 || value > 1e6) return std::nullopt;
    return value;
}

// Applies one option; returns why its value is refused, or empty.
std::string Apply(const OptionSpec& spec, const std::string& value, CommandLine& line) {
    const std::string shown = "--" + std::string(spec.name);
    if (spec.name == "min-separation" || spec.name == "max-separation") {
        const std::optional<double> pixels = Pixels(value);
        if (!pixels) return shown + " wants a number of pixels, 2 or more, not '" + value + "'";
        (spec.name == "min-separation" ? line.options.minSeparation : line.options.maxSeparation) =
            *pixels;
    } else if (spec.name == "threads") {
        int threads = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), threads);
        if (error != std::errc{} || end != value.data() + value.size() || threads < 1 ||
            threads > 1024) {
            return shown + " wants a whole number from 1 to 1024, not '" + value + "'";
        }
        line.options.threads = threads;
    } else if (spec.name == "cross-eyed") {
        line.options.crossEyed = true;
    } else if (spec.name == "help") {
        line.help = true;
    } else if (spec.name == "version") {
        line.version = true;
    }
    return {};
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    CommandLine& line = result.line;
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
        const std::string shown = "--" + name;
        const OptionSpec* spec = Find(name);
        if (!spec) {
            result.error = "unknown option '" + shown + "'";
            return result;
        }
        std::optional<std::string> value;
        if (equals != std::string::npos) value = argument.substr(equals + 1);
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
        if (std::string error = Apply(*spec, value.value_or(""), line); !error.empty()) {
            result.error = error;
            return result;
        }
    }
    if (line.help || line.version) return result;
    const stereo::DecodeOptions& options = line.options;
    if (options.minSeparation > 0 && options.maxSeparation > 0 &&
        options.maxSeparation < options.minSeparation) {
        result.error = "--max-separation is below --min-separation";
        return result;
    }
    if (files.size() != 2) {
        result.error = files.size() < 2 ? "missing file operand: STEREOGRAM OUTPUT.png wanted"
                                        : "too many file operands: STEREOGRAM OUTPUT.png wanted";
        return result;
    }
    line.stereogram = files[0];
    line.output = files[1];
    return result;
}

}  // namespace molvex::decode_cli
