#include "tools/molvex_animate/cli_options.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "image/output_file.h"
#include "stereo/frames.h"
#include "tools/common/depth_source_options.h"
#include "tools/common/option_reader.h"
#include "tools/common/option_values.h"
#include "tools/common/synthesis_values.h"

namespace molvex::animate {

namespace {

using cli::Lowercase;
using cli::NotValue;
using cli::OptionSpec;
using cli::ParseNumber;
using cli::ParseSeed;
using cli::ParseWholeWithin;

constexpr int kDefaultSceneFrames = 36;
constexpr int kMostFrames = 100000;
constexpr int kMostFirst = 99999999;
constexpr int kMostThreads = 1024;
constexpr double kMostRepeat = 16384;
constexpr int kFewestDots = 2, kMostDots = 256;

constexpr OptionSpec kOptions[] = {
    {"scene", true},       {"count", true},      {"first", true},       {"size", true},
    {"text", true},        {"near", true},       {"method", true},      {"depth", true},
    {"repeat", true},      {"oversample", true}, {"palette", true},     {"seed", true},
    {"no-caption", false}, {"threads", true},    {"coherence", true},   {"range", true},
    {"fps", true},         {"format", true},     {"play", false},       {"benchmark", false},
    {"help", false},       {"version", false},   {"cross-eyed", false}, {"model", true},
    {"font", true},        {"bevel", true},      {"view", true},        {"perspective", true},
};

std::optional<FrameRange> ParseRange(std::string_view text) {
    const size_t dash = text.find('-');
    if (dash == std::string_view::npos) return {};
    const std::optional<int> first =
        ParseWholeWithin(text.substr(0, dash), 0, kMostFirst + kMostFrames);
    const std::optional<int> last =
        ParseWholeWithin(text.substr(dash + 1), 0, kMostFirst + kMostFrames);
    if (!first || !last || *first > *last) return {};
    return FrameRange{*first, *last};
}

// Applies one option; returns why its value is refused, or empty.
std::string Apply(std::string_view option, const std::string& value, CommandLine& line) {
    AnimateOptions& options = line.options;
    const std::string name = "--" + std::string(option);
    if (option != "size" && cli::IsDepthSourceOption(option)) {
        return cli::ApplyDepthSourceOption(option, value, options.source);
    }
    if (option == "scene") {
        options.scene = stereo::SceneNamed(Lowercase(value));
        if (!options.scene) return name + " wants " + stereo::SceneNames() + NotValue(value);
    } else if (option == "count") {
        options.count = ParseWholeWithin(value, 1, kMostFrames);
        if (!options.count)
            return name + " wants a whole number from 1 to 100000" + NotValue(value);
    } else if (option == "first") {
        options.first = ParseWholeWithin(value, 0, kMostFirst);
        if (!options.first)
            return name + " wants a whole number from 0 to 99999999" + NotValue(value);
    } else if (option == "size") {
        const std::optional<cli::PictureSize> size = cli::ParseSize(value);
        if (!size) return name + " wants WxH, each 1 to 16384, such as 640x480" + NotValue(value);
        options.width = size->width;
        options.height = size->height;
        options.sizeGiven = true;
    } else if (option == "text") {
        options.text = value;
    } else if (option == "model") {
        if (value.empty()) return name + " wants a model file";
        options.model = value;
    } else if (option == "near") {
        const std::optional<bool> nearBlack = cli::ParseNearBlack(value);
        if (!nearBlack) return name + " wants white or black" + NotValue(value);
        options.nearBlack = *nearBlack;
    } else if (option == "method") {
        const std::string method = Lowercase(value);
        if (method == "classic") {
            return "--method=classic is not offered for animations: its link-and-copy works "
                   "on one shared row at a time and on 8-bit depth; use constrained";
        }
        if (method != "constrained") return name + " wants constrained" + NotValue(value);
    } else if (option == "depth") {
        const std::optional<double> mu = cli::ParseDepthOfField(value);
        if (!mu) return name + " wants a number from 0 to 1" + NotValue(value);
        options.depthOfField = *mu;
    } else if (option == "repeat") {
        const std::optional<double> repeat = ParseNumber(value);
        if (!repeat || *repeat < 1 || *repeat > kMostRepeat) {
            return name + " wants a number of pixels from 1 to 16384" + NotValue(value);
        }
        options.repeat = *repeat;
    } else if (option == "oversample") {
        const std::optional<int> n = cli::ParseOversample(value);
        if (!n) return name + " wants 1, 2, 4 or 8" + NotValue(value);
        options.oversample = *n;
    } else if (option == "cross-eyed") {
        options.crossEyed = true;
    } else if (option == "palette") {
        return cli::ApplyPaletteOption(value, options);
    } else if (option == "seed") {
        options.seed = ParseSeed(value);
        if (!options.seed)
            return name + " wants a whole number from 0 to 4294967295" + NotValue(value);
    } else if (option == "threads") {
        const std::optional<int> threads = ParseWholeWithin(value, 1, kMostThreads);
        if (!threads) return name + " wants a whole number from 1 to 1024" + NotValue(value);
        options.threads = *threads;
    } else if (option == "coherence") {
        const std::string mode = Lowercase(value);
        if (mode == "fixed") {
            options.coherence = Coherence::kFixed;
        } else if (mode == "fresh") {
            options.coherence = Coherence::kFresh;
        } else if (mode == "steady") {
            options.coherence = Coherence::kSteady;
        } else {
            return name + " wants fixed, fresh or steady" + NotValue(value);
        }
    } else if (option == "range") {
        options.range = ParseRange(value);
        if (!options.range)
            return name + " wants A-B, frame numbers with A at most B" + NotValue(value);
    } else if (option == "fps") {
        const std::optional<int> fps = ParseWholeWithin(value, 1, 100);
        if (!fps) return name + " wants a whole number from 1 to 100" + NotValue(value);
        options.fps = *fps;
    } else if (option == "format") {
        const std::string format = Lowercase(value);
        if (format != "png" && format != "bmp") return name + " wants png or bmp" + NotValue(value);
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

// The dots:N pattern's N; why it is refused; or neither for a pattern file.
std::string ReadDots(const std::string& pattern, std::optional<int>& dots) {
    if (!Lowercase(pattern).starts_with("dots:")) return {};
    dots = ParseWholeWithin(pattern.substr(5), kFewestDots, kMostDots);
    if (!dots) return "the pattern dots:N wants N from 2 to 256" + NotValue(pattern);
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
        if (options.sizeGiven && std::ranges::none_of(line.depthFrames, depth::IsDepthSource)) {
            return "--size is for a scene or a SOURCE; depth frames bring their own";
        }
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
    if (options.model && options.scene != stereo::SceneKind::kModel)
        return "--model is for --scene=model";
    if (options.scene == stereo::SceneKind::kModel && !options.model)
        return "--scene=model wants --model=FILE";
    if (!options.text) options.text = "MOLVEX";

    if (options.coherence == Coherence::kFresh && !line.dots) {
        return "--coherence=fresh wants a dots:N pattern" + NotValue(line.pattern);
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
    if (!options.play && line.output != image::kStandardOutput) {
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
           Lowercase(std::string_view(output).substr(output.size() - 4)) == ".gif";
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    CommandLine& line = result.line;
    std::vector<std::string> files;
    const auto handle = [&line](std::string_view option, const std::string& value) {
        return Apply(option, value, line);
    };
    result.error = cli::ReadArguments(arguments, kOptions, handle, files);
    if (!result.error.empty()) return result;
    if (line.help || line.version) return result;
    result.error = Settle(line, files);
    return result;
}

}  // namespace molvex::animate
