/*
 * Turns the arguments of the animation tool into a checked CommandLine. A table of options, built
 * once, checks each value by itself and stores it in the line, while the operands are gathered
 * separately. Settle then assigns the operands to pattern, depth frames and output, fills in
 * defaults, and refuses combinations that no single option could detect. The first problem found
 * ends the parse and comes back as text in the result's error; an empty string means success
 * throughout.
 */
#include "tools/molvex_animate/cli_options.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "image/output_file.h"
#include "stereo/frames.h"
#include "tools/common/depth_source_options.h"
#include "tools/common/option_kinds.h"
#include "tools/common/option_reader.h"
#include "tools/common/option_values.h"
#include "tools/common/synthesis_options.h"

namespace molvex::animate {

namespace {

using cli::Lowercase;
using cli::NotValue;
using cli::ParseNumber;
using cli::ParseWholeWithin;

constexpr int kDefaultSceneFrames = 36;
constexpr int kMostFrames = 100000;
// With the largest first number and count, the last frame is 99999999 + 100000 - 1 = 100099998,
// which still fits a 32-bit int. ParseRange takes its upper bound from the same two limits, so the
// frames of such a run stay within reach of --range.
constexpr int kMostFirst = 99999999;
constexpr double kMostRepeat = 16384;
constexpr int kFewestDots = 2, kMostDots = 256;

std::optional<FrameRange> ParseRange(std::string_view text) {
    // Splits at the first dash, so "10-14" gives 10 and 14. Equal ends such as "7-7" are accepted
    // and mean a single frame; a descending pair is refused. Whether the frames exist is left to
    // Settle, as --count may come later on the command line.
    const size_t dash = text.find('-');
    if (dash == std::string_view::npos) return {};
    const std::optional<int> first =
        ParseWholeWithin(text.substr(0, dash), 0, kMostFirst + kMostFrames);
    const std::optional<int> last =
        ParseWholeWithin(text.substr(dash + 1), 0, kMostFirst + kMostFrames);
    if (!first || !last || *first > *last) return {};
    return FrameRange{*first, *last};
}

using Option = cli::Option<CommandLine>;

// An option whose value is checked by parse, which gives nothing for a bad one.
template <typename Parse, typename Set>
Option CheckedOption(std::string_view name, std::string wanted, Parse parse, Set set) {
    // The table's setters take the whole CommandLine; this wrapper hands set only its options,
    // which keeps the entries below short. set is captured by copy because the table outlives this
    // call.
    return cli::ParsedOption<CommandLine>(
        name, std::move(wanted), parse,
        [set](CommandLine& line, const auto& parsed) { set(line.options, parsed); });
}

// Where an option shared with the other tools sets its value.
template <typename Value>
auto SetsOption(Value AnimateOptions::*field) {
    // The member pointer picks the field and also fixes the type of value the returned setter
    // accepts.
    return [field](CommandLine& line, Value value) { line.options.*field = value; };
}

// Each entry judges only its own value, since the options may come in any order. Rules that
// involve two options or the operands belong in Settle, which runs after all are read.
std::vector<Option> MakeOptions() {
    using Options = AnimateOptions;
    std::vector<Option> table = {
        CheckedOption(
            "scene", stereo::SceneNames(),
            [](const std::string& value) { return stereo::SceneNamed(Lowercase(value)); },
            [](Options& options, stereo::SceneKind scene) { options.scene = scene; }),
        CheckedOption(
            "count", "a whole number from 1 to 100000",
            [](const std::string& value) { return ParseWholeWithin(value, 1, kMostFrames); },
            [](Options& options, int count) { options.count = count; }),
        CheckedOption(
            "first", "a whole number from 0 to 99999999",
            [](const std::string& value) { return ParseWholeWithin(value, 0, kMostFirst); },
            [](Options& options, int first) { options.first = first; }),
        CheckedOption("size", "WxH, each 1 to 16384, such as 640x480", cli::ParseSize,
                      [](Options& options, cli::PictureSize size) {
                          options.width = size.width;
                          options.height = size.height;
                          // Recorded apart from the numbers, because Settle must know that --size
                          // was used, even when the value equals a default.
                          options.sizeGiven = true;
                      }),
        {"text", true,
         [](const std::string& value, CommandLine& line) {
             // An empty text is stored as given, so Settle does not replace it with its default.
             line.options.text = value;
             return std::string();
         }},
        {"model", true,
         [](const std::string& value, CommandLine& line) {
             if (value.empty()) return std::string("--model wants a model file");
             line.options.model = value;
             return std::string();
         }},
        cli::NearOption<CommandLine>(SetsOption(&Options::nearBlack)),
        {"method", true,
         [](const std::string& value, CommandLine&) {
             // Nothing is stored, as only one method is accepted. classic has a message of its own
             // because it is a known name that needs a reason, not a misspelling.
             const std::string method = Lowercase(value);
             if (method == "classic") {
                 return std::string(
                     "--method=classic is not offered for animations: its link-and-copy works "
                     "on one shared row at a time and on 8-bit depth; use constrained");
             }
             if (method != "constrained") return "--method wants constrained" + NotValue(value);
             return std::string();
         }},
        cli::DepthOfFieldOption<CommandLine>(SetsOption(&Options::depthOfField)),
        CheckedOption(
            "repeat", "a number of pixels from 1 to 16384",
            [](const std::string& value) {
                const std::optional<double> repeat = ParseNumber(value);
                // Fractions are allowed, such as 97.5; out of range becomes the same empty result
                // as text that is no number.
                return repeat && *repeat >= 1 && *repeat <= kMostRepeat ? repeat : std::nullopt;
            },
            [](Options& options, double repeat) { options.repeat = repeat; }),
        cli::OversampleOption<CommandLine>(SetsOption(&Options::oversample)),
        cli::CrossEyedOption<CommandLine>([](CommandLine& line) { line.options.crossEyed = true; }),
        cli::PaletteChoiceOption<CommandLine>(
            [](CommandLine& line) -> Options& { return line.options; }),
        cli::SeedOption<CommandLine>(SetsOption(&Options::seed)),
        cli::ThreadsOption<CommandLine>(SetsOption(&Options::threads)),
        cli::WordOption<CommandLine, Coherence>(
            "coherence",
            {{"fixed", Coherence::kFixed},
             {"fresh", Coherence::kFresh},
             {"steady", Coherence::kSteady}},
            "fixed, fresh or steady",
            [](CommandLine& line, Coherence coherence) { line.options.coherence = coherence; }),
        CheckedOption("range", "A-B, frame numbers with A at most B", ParseRange,
                      [](Options& options, FrameRange range) { options.range = range; }),
        cli::WholeOption<CommandLine>("fps", 1, 100,
                                      [](CommandLine& line, int fps) { line.options.fps = fps; }),
        cli::WordOption<CommandLine, FrameFormat>(
            "format", {{"png", FrameFormat::kPng}, {"bmp", FrameFormat::kBmp}}, "png or bmp",
            [](CommandLine& line, FrameFormat format) {
                line.options.format = format;
                // Lets Settle refuse an explicit --format beside a GIF output without tripping
                // over the default format.
                line.options.formatGiven = true;
            }),
        cli::FlagOption<CommandLine>("play", [](CommandLine& line) { line.options.play = true; }),
        cli::FlagOption<CommandLine>("benchmark",
                                     [](CommandLine& line) { line.options.benchmark = true; }),
    };
    // The shared depth options work on a SourceSettings alone; the accessor tells them where this
    // tool keeps it.
    cli::AddOptions(
        table, cli::DepthDrawingOptions(),
        [](CommandLine& line) -> depth::SourceSettings& { return line.options.source; });
    cli::AddOptions(table, cli::HelpAndVersionOptions<CommandLine>());
    return table;
}

// The dots:N pattern's N; why it is refused; or neither for a pattern file.
std::string ReadDots(const std::string& pattern, std::optional<int>& dots) {
    // Any other pattern is taken as a file name and leaves dots empty, which later checks read as
    // "not a dots pattern". The prefix matches in any case, and substr(5) skips its five
    // characters: "Dots:40" gives 40.
    if (!Lowercase(pattern).starts_with("dots:")) return {};
    dots = ParseWholeWithin(pattern.substr(5), kFewestDots, kMostDots);
    if (!dots) return "the pattern dots:N wants N from 2 to 256" + NotValue(pattern);
    return {};
}

// Checks the operands and options together once all are read.
std::string Settle(CommandLine& line, const std::vector<std::string>& files) {
    AnimateOptions& options = line.options;
    // Playing has no output operand, so every file after the pattern is a depth frame. Otherwise
    // the last operand is the output: "p.png a.png b.png out/" gives pattern p.png, frames a.png
    // and b.png, and output out/.
    if (options.play) {
        if (files.empty()) return "missing file operand: PATTERN [DEPTH_FRAME...] wanted";
        line.pattern = files[0];
        line.depthFrames.assign(files.begin() + 1, files.end());
    } else {
        if (options.benchmark) return "--benchmark is for --play";
        // Two operands are enough here, as a scene has no depth frames; the frame list is then
        // empty, and the branches below decide whether that is allowed. The test also keeps front
        // and back from being the same operand.
        if (files.size() < 2) return "missing file operand: PATTERN DEPTH_FRAME... OUTPUT wanted";
        line.pattern = files.front();
        line.output = files.back();
        line.depthFrames.assign(files.begin() + 1, files.end() - 1);
    }
    // Must come before the --coherence=fresh check, which relies on dots being set.
    if (std::string error = ReadDots(line.pattern, line.dots); !error.empty()) return error;

    if (options.scene) {
        if (!line.depthFrames.empty()) return "give depth frames or --scene, not both";
        if (options.first) return "--first is for a numbered frame name, not a scene";
        if (options.nearBlack) return "--near is for depth frames; a scene is white nearest";
        // From here on a scene has a count. The frame total further down depends on it, because it
        // would otherwise look at depthFrames[0], and a scene has none.
        if (!options.count) options.count = kDefaultSceneFrames;
    } else {
        if (line.depthFrames.empty()) return "no depth frames: give DEPTH_FRAME... or --scene";
        // One SOURCE among the operands is enough to make --size meaningful.
        if (options.sizeGiven && std::ranges::none_of(line.depthFrames, depth::IsDepthSource)) {
            return "--size is for a scene or a SOURCE; depth frames bring their own";
        }
        // A numbered name counts as one only when it is the sole depth operand. In a longer list
        // each operand is one frame, so --count and --first are refused there.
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
    // An empty scene compares unequal to any kind, so --text without --scene is refused here too,
    // and --model likewise below.
    if (options.text && options.scene != stereo::SceneKind::kText)
        return "--text is for --scene=text";
    if (options.model && options.scene != stereo::SceneKind::kModel)
        return "--model is for --scene=model";
    if (options.scene == stereo::SceneKind::kModel && !options.model)
        return "--scene=model wants --model=FILE";
    // Filled in only after the check above, which would otherwise take the default for a --text
    // the user gave.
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
        // Numbering starts at --first, or 0 without it. With --first=10 and --count=5 the frames
        // are 10-14, so --range=12-14 passes and --range=9-12 is refused; a default scene runs
        // 0-35.
        const int lastFrame = options.first.value_or(0) + *frames - 1;
        if (options.range->first < options.first.value_or(0) || options.range->last > lastFrame) {
            return "--range " + std::to_string(options.range->first) + "-" +
                   std::to_string(options.range->last) + " lies outside the frames " +
                   std::to_string(options.first.value_or(0)) + "-" + std::to_string(lastFrame);
        }
    }
    // Playing has no output to check, and standard output is neither a GIF name nor a folder.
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

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    CommandLine& line = result.line;
    std::vector<std::string> files;
    // Built on the first call and reused, as the table does not depend on the arguments.
    static const std::vector<Option> options = MakeOptions();
    result.error = cli::ReadOptions<CommandLine>(arguments, options, line, files);
    // On an error the line may be partly filled, so callers must look at error first.
    if (!result.error.empty()) return result;
    // Help and version skip Settle, so they work without operands and beside options that would
    // not fit together.
    if (line.help || line.version) return result;
    result.error = Settle(line, files);
    return result;
}

}  // namespace molvex::animate
