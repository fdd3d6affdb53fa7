#include "tools/molvex_animate/cli_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "stereo/frames.h"

namespace molvex::animate {

namespace {

constexpr int kDefaultSceneFrames = 36;
constexpr int kMostFrames = 100000;
constexpr int kMostFirst = 99999999;
constexpr int32_t kMostSide = 16384;
constexpr int kMostThreads = 1024;
constexpr double kMostRepeat = 16384;
constexpr int kFewestDots = 2, kMostDots = 256;

struct OptionSpec {
    std::string_view longName;
    bool takesValue;
};

constexpr OptionSpec kOptions[] = {
    {"scene", true},       {"count", true},      {"first", true},     {"size", true},
    {"text", true},        {"near", true},       {"method", true},    {"depth", true},
    {"repeat", true},      {"oversample", true}, {"palette", true},   {"seed", true},
    {"no-caption", false}, {"threads", true},    {"coherence", true}, {"range", true},
    {"fps", true},         {"format", true},     {"play", false},     {"benchmark", false},
    {"help", false},       {"version", false},
};

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string Not(const std::string& value) {
    return ", not '" + value + "'";
}

template <typename Number>
std::optional<Number> Parse(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return {};
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value)) return {};
    }
    return value;
}

// A whole number from low to high, as typed.
std::optional<int> ParseWithin(std::string_view text, int low, int high) {
    if (!text.empty() && text[0] == '+') return {};
    const std::optional<int> value = Parse<int>(text);
    if (!value || *value < low || *value > high) return {};
    return value;
}

std::optional<FrameRange> ParseRange(std::string_view text) {
    const size_t dash = text.find('-');
    if (dash == std::string_view::npos) return {};
    const std::optional<int> first = ParseWithin(text.substr(0, dash), 0, kMostFirst + kMostFrames);
    const std::optional<int> last = ParseWithin(text.substr(dash + 1), 0, kMostFirst + kMostFrames);
    if (!first || !last || *first > *last) return {};
    return FrameRange{*first, *last};
}

// Applies one option; returns why its value is refused, or empty.
std::string Apply(std::string_view option, const std::string& value, CommandLine& line) {
    AnimateOptions& options = line.options;
    const std::string name = "--" + std::string(option);
    if (option == "scene") {
        options.scene = stereo::SceneNamed(Lower(value));
        if (!options.scene) return name + " wants " + stereo::SceneNames() + Not(value);
    } else if (option == "count") {
        options.count = ParseWithin(value, 1, kMostFrames);
        if (!options.count) return name + " wants a whole number from 1 to 100000" + Not(value);
    } else if (option == "first") {
        options.first = ParseWithin(value, 0, kMostFirst);
        if (!options.first) return name + " wants a whole number from 0 to 99999999" + Not(value);
    } else if (option == "size") {
        const size_t x = Lower(value).find('x');
        const std::optional<int> width =
            x == std::string::npos ? std::nullopt : ParseWithin(value.substr(0, x), 1, kMostSide);
        const std::optional<int> height =
            x == std::string::npos ? std::nullopt : ParseWithin(value.substr(x + 1), 1, kMostSide);
        if (!width || !height)
            return name + " wants WxH, each 1 to 16384, such as 640x480" + Not(value);
        options.width = *width;
        options.height = *height;
        options.sizeGiven = true;
    } else if (option == "text") {
        options.text = value;
    } else if (option == "near") {
        const std::string end = Lower(value);
        if (end != "white" && end != "black") return name + " wants white or black" + Not(value);
        options.nearBlack = end == "black";
    } else if (option == "method") {
        const std::string method = Lower(value);
        if (method == "classic") {
            return "--method=classic is not offered for animations: its link-and-copy works "
                   "on one shared row at a time and on 8-bit depth; use constrained";
        }
        if (method != "constrained") return name + " wants constrained" + Not(value);
    } else if (option == "depth") {
        const std::optional<double> mu = Parse<double>(value);
        if (!mu || *mu < 0 || *mu > 1) return name + " wants a number from 0 to 1" + Not(value);
        options.depthOfField = *mu;
    } else if (option == "repeat") {
        const std::optional<double> repeat = Parse<double>(value);
        if (!repeat || *repeat < 1 || *repeat > kMostRepeat) {
            return name + " wants a number of pixels from 1 to 16384" + Not(value);
        }
        options.repeat = *repeat;
    } else if (option == "oversample") {
        const std::optional<int> n = ParseWithin(value, 1, 8);
        if (!n || (*n != 1 && *n != 2 && *n != 4 && *n != 8)) {
            return name + " wants 1, 2, 4 or 8" + Not(value);
        }
        options.oversample = *n;
    } else if (option == "palette") {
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
    } else if (option == "seed") {
        options.seed = value.starts_with('+') ? std::nullopt : Parse<uint32_t>(value);
        if (!options.seed) return name + " wants a whole number from 0 to 4294967295" + Not(value);
    } else if (option == "threads") {
        const std::optional<int> threads = ParseWithin(value, 1, kMostThreads);
        if (!threads) return name + " wants a whole number from 1 to 1024" + Not(value);
        options.threads = *threads;
    } else if (option == "coherence") {
        const std::string mode = Lower(value);
        if (mode == "fixed") {
            options.coherence = Coherence::kFixed;
        } else if (mode == "fresh") {
            options.coherence = Coherence::kFresh;
        } else if (mode == "steady") {
            options.coherence = Coherence::kSteady;
        } else {
            return name + " wants fixed, fresh or steady" + Not(value);
        }
    } else if (option == "range") {
        options.range = ParseRange(value);
        if (!options.range) return name + " wants A-B, frame numbers with A at most B" + Not(value);
    } else if (option == "fps") {
        const std::optional<int> fps = ParseWithin(value, 1, 100);
        if (!fps) return name + " wants a whole number from 1 to 100" + Not(value);
        options.fps = *fps;
    } else if (option == "format") {
        const std::string format = Lower(value);
        if (format != "png" && format != "bmp") return name + " wants png or bmp" + Not(value);
        options.format = format == "png" ? FrameFormat::kPng : FrameFormat::kBmp;
        options.formatGiven = true;
    } else if (option == "play") {
        options.play = true;
    } else if (option == "benchmark") {
        options.benchmark = true;
    } else if (option == "help") {
        line.help = true;
    } else if (option == "version") {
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

// The dots:N pattern's N; why it is refused; or neither for a pattern file.
std::string ReadDots(const std::string& pattern, std::optional<int>& dots) {
    if (!Lower(pattern).starts_with("dots:")) return {};
    dots = ParseWithin(pattern.substr(5), kFewestDots, kMostDots);
    if (!dots) return "the pattern dots:N wants N from 2 to 256" + Not(pattern);
    return {};
}

// Checks the operands and options together once all are read.
std::string Settle(CommandLine& line, const std::vector<std::string>& files) {
    AnimateOptions& options = line.options;
    if (options.play) {
        if (files.empty()) return "missing file operand: PATTERN [DEPTH_FRAME...] wanted";
        line.pattern = files[0];
        line.depthFrames.assign(files.begin() + 1, files.end());
    } else {
        if (options.benchmark) return "--benchmark is for --play";
        if (files.size() < 2) return "missing file operand: PATTERN DEPTH_FRAME... OUTPUT wanted";
        line.pattern = files.front();
        line.output = files.back();
        line.depthFrames.assign(files.begin() + 1, files.end() - 1);
    }
    if (std::string error = ReadDots(line.pattern, line.dots); !error.empty()) return error;

    if (options.scene) {
        if (!line.depthFrames.empty()) return "give depth frames or --scene, not both";
        if (options.first) return "--first is for a numbered frame name, not a scene";
        if (options.nearBlack) return "--near is for depth frames; a scene is white nearest";
        if (!options.count) options.count = kDefaultSceneFrames;
    } else {
        if (line.depthFrames.empty()) return "no depth frames: give DEPTH_FRAME... or --scene";
        if (options.sizeGiven) return "--size is for a scene; depth frames bring their own";
        const bool numbered =
            line.depthFrames.size() == 1 && stereo::IsNumberedName(line.depthFrames[0]);
        if (numbered) {
            if (const auto problem = stereo::NumberedNameProblem(line.depthFrames[0])) {
                return line.depthFrames[0] + ": " + *problem;
            }
        } else if (options.count || options.first) {
            return "--count and --first are for a scene or a numbered frame name";
        }
    }
    if (options.text && options.scene != stereo::SceneKind::kText)
        return "--text is for --scene=text";
    if (!options.text) options.text = "MOLVEX";

    if (options.coherence == Coherence::kFresh && !line.dots) {
        return "--coherence=fresh wants a dots:N pattern" + Not(line.pattern);
    }
    // Frames of a known count must hold the range; a numbered name without a count is
    // checked once its frames are found.
    const std::optional<int> frames =
        options.count ? options.count
                      : (line.depthFrames.size() > 1 || !stereo::IsNumberedName(line.depthFrames[0])
                             ? std::optional<int>(static_cast<int>(line.depthFrames.size()))
                             : std::nullopt);
    if (options.range && frames) {
        const int lastFrame = options.first.value_or(0) + *frames - 1;
        if (options.range->first < options.first.value_or(0) || options.range->last > lastFrame) {
            return "--range " + std::to_string(options.range->first) + "-" +
                   std::to_string(options.range->last) + " lies outside the frames " +
                   std::to_string(options.first.value_or(0)) + "-" + std::to_string(lastFrame);
        }
    }
    if (!options.play) {
        if (NamesGif(line.output)) {
            if (options.formatGiven) return "--format is for a folder output, not a GIF";
        } else if (!line.output.ends_with('/') && !std::filesystem::is_directory(line.output)) {
            return "OUTPUT '" + line.output +
                   "' is neither a .gif nor a folder (an existing one, or end it in /)";
        }
    }
    return {};
}

}  // namespace

bool NamesGif(const std::string& output) {
    return output.size() >= 4 &&
           Lower(std::string_view(output).substr(output.size() - 4)) == ".gif";
}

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
        if (std::string error = Apply(spec->longName, value.value_or(""), line); !error.empty()) {
            result.error = error;
            return result;
        }
    }
    if (line.help || line.version) return result;
    result.error = Settle(line, files);
    return result;
}

}  // namespace molvex::animate
