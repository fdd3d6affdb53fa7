/*
 * Turns the argument list into a CommandLine, or into the text of the first problem found. A table
 * of handlers writes each option into the settings through a Reading, which also gathers clues:
 * the first option given that fits one method only. After the options, a dots pattern or a
 * fractional repeat may add a clue, and only then are the clues weighed against --method. The file
 * operands become jobs last, either a batch in an output folder or a single one. Checks hand back
 * their error as a string, empty when nothing is wrong.
 */
#include "tools/molvex_hide/cli_options.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "tools/common/depth_source_options.h"
#include "tools/common/option_kinds.h"
#include "tools/common/option_reader.h"
#include "tools/common/option_values.h"
#include "tools/common/palette_option.h"
#include "tools/common/synthesis_options.h"
#include "tools/molvex_hide/method_options.h"

namespace molvex::cli {

namespace {

constexpr double kFewestRepeat = 1;
constexpr double kMostRepeat = 16384;
constexpr double kMostDpi = 10000;
constexpr int kFewestDots = 2;
constexpr int kMostDots = 256;

// Shared by ApplyRepeat, which passes the text as typed, and SettleMethod, which has only the
// number left and passes it as digits.
std::string RepeatWanted(const std::string& value) {
    return "--repeat wants a whole number, or with the constrained method a number from 1 to "
           "16384" +
           NotValue(value);
}

// The first option given that belongs to one method only, as typed.
struct MethodClues {
    std::string classic;
    std::string constrained;
};

// The command line as its options are read, with what the checks after them need.
struct Reading {
    // Keeps a reference, so the CommandLine must outlive the Reading.
    explicit Reading(CommandLine& commandLine) : line(commandLine) {}

    CommandLine& line;
    // Being set at all is what selects a batch; ApplyOutDir refuses an empty folder name.
    std::optional<std::string> outDir;
    // Needed because batchFormat starts as PNG, so its value cannot tell a typed --format=png from
    // no option.
    bool formatGiven = false;
    MethodClues clues;
    std::string repeatTyped;
};

using ReadingOption = Option<Reading>;

// A whole number fills both repeat and repeatWidth, a fraction repeatWidth alone; ParseCommandLine
// knows a fraction by that gap. So --repeat=90 gives 90 and 90.0, while --repeat=90.5 leaves
// repeat unset.
std::string ApplyRepeat(const std::string& value, Reading& reading) {
    HideOptions& options = reading.line.options;
    reading.repeatTyped = value;
    if (const std::optional<long long> typed = ParseWhole(value)) {
        // No method draws a repeat below one pixel; the classic one keeps a
        // positive width within 30 and the pattern's width, as its menu does.
        if (*typed < kFewestRepeat) return RepeatWanted(value);
        // The upper limit waits for SettleMethod, since it binds the constrained method only:
        // 20000 passes here, while 16384.5 is refused below at once.
        options.repeat = *typed;
        options.repeatWidth = static_cast<double>(*typed);
    } else {
        const std::optional<double> width = ParseNumber(value);
        if (!width || *width < kFewestRepeat || *width > kMostRepeat) return RepeatWanted(value);
        // Clears a whole number left by an earlier --repeat; otherwise the two fields would hold
        // different widths.
        options.repeat.reset();
        options.repeatWidth = width;
    }
    return {};
}

std::string ApplyDpi(const std::string& value, Reading& reading) {
    const std::optional<double> dpi = ParseNumber(value);
    if (!dpi || *dpi <= 0 || *dpi > kMostDpi) {
        return "--dpi wants a number above 0 and up to 10000" + NotValue(value);
    }
    reading.line.options.dpi = dpi;
    return {};
}

std::string ApplyOutDir(const std::string& value, Reading& reading) {
    if (value.empty()) return "--out-dir wants a folder";
    reading.outDir = value;
    return {};
}

std::string ApplyFormat(const std::string& value, Reading& reading) {
    // Appended, not "." + ...: that draws a false -Wrestrict from GCC 12.
    std::string extension = ".";
    // The value is made to look like an extension for FormatNamed: PNG becomes .png.
    extension += Lowercase(value);
    const std::optional<PictureFormat> format = FormatNamed(extension);
    if (!format) return "--format wants png or bmp" + NotValue(value);
    reading.line.batchFormat = *format;
    // Assigned for both formats, so that a later --format=png would undo an earlier --format=bmp.
    reading.line.options.bmpToStandardOutput = *format == PictureFormat::kBmp;
    reading.formatGiven = true;
    return {};
}

// The options of one method: the first given that is taken is that method's clue.
void AddMethodOptions(std::vector<ReadingOption>& table,
                      std::span<const Option<HideOptions>> options,
                      std::string MethodClues::*clue) {
    for (const Option<HideOptions>& option : options) {
        // The handler holds its own copy of the option, and a pointer to a member of MethodClues
        // rather than to one string, because the table is built once and must serve the Reading of
        // any later call.
        table.push_back({option.name, option.takesValue,
                         [option, clue](const std::string& value, Reading& reading) {
                             std::string error = option.apply(value, reading.line.options);
                             std::string& given = reading.clues.*clue;
                             // A refused value leaves no clue, and a later option does not
                             // displace the first.
                             if (error.empty() && given.empty()) {
                                 given = "--" + std::string(option.name);
                             }
                             return error;
                         }});
    }
}

std::vector<ReadingOption> MakeOptions() {
    std::vector<ReadingOption> table = {
        WordOption<Reading, Method>(
            "method", {{"classic", Method::kClassic}, {"constrained", Method::kConstrained}},
            "classic or constrained",
            [](Reading& reading, Method method) { reading.line.options.method = method; }),
        {"repeat", true, ApplyRepeat},
        PaletteChoiceOption<Reading>(
            [](Reading& reading) -> HideOptions& { return reading.line.options; }),
        SeedOption<Reading>(
            [](Reading& reading, uint32_t seed) { reading.line.options.seed = seed; }),
        {"dpi", true, ApplyDpi},
        ThreadsOption<Reading>(
            [](Reading& reading, int threads) { reading.line.options.threads = threads; }),
        FlagOption<Reading>("report", [](Reading& reading) { reading.line.options.report = true; }),
        {"out-dir", true, ApplyOutDir},
        {"format", true, ApplyFormat},
    };
    AddMethodOptions(table, ClassicOptions(), &MethodClues::classic);
    AddMethodOptions(table, ConstrainedOptions(), &MethodClues::constrained);
    // The getter tells the shared options where their settings lie inside a Reading, so they need
    // not know that type.
    AddOptions(table, DepthSourceOptions(), [](Reading& reading) -> depth::SourceSettings& {
        return reading.line.options.source;
    });
    AddOptions(table, HelpAndVersionOptions<CommandLine>(),
               [](Reading& reading) -> CommandLine& { return reading.line; });
    return table;
}

// Checks the options against the method --method names, or the one the options of
// a single method call for (which the depth images must then get); returns why they
// clash, or empty. Only --method sets the method.
std::string SettleMethod(const MethodClues& clues, CommandLine& line) {
    HideOptions& options = line.options;
    const std::optional<Method> named = options.method;
    // An unset method equals neither value, so this check and the next apply only when --method
    // was given.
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
    // At most one clue is left by now, as both together were refused above, so the second
    // assignment cannot overwrite the first.
    if (!named && !clues.classic.empty()) line.methodClue = {clues.classic, Method::kClassic};
    if (!named && !clues.constrained.empty())
        line.methodClue = {clues.constrained, Method::kConstrained};
    const std::optional<Method> implied =
        named ? named : (line.methodClue ? std::optional(line.methodClue->method) : std::nullopt);
    // With neither --method nor a clue the method is still open, and a large whole repeat is let
    // through here. Fractions have already met the limit in ApplyRepeat.
    if (implied == Method::kConstrained && options.repeat &&
        (*options.repeat < kFewestRepeat || *options.repeat > kMostRepeat)) {
        return RepeatWanted(std::to_string(*options.repeat));
    }
    if (options.eyeSeparationMm && !options.dpi) {
        return "--eye-separation needs --dpi, the resolution the picture is seen at";
    }
    // Tests repeatWidth, not repeat, because whole and fractional repeats both set it.
    if (options.eyeSeparationMm && options.repeatWidth) {
        return "--repeat and --eye-separation both set the repeat width; give one";
    }
    return {};
}

}  // namespace

// The text starts with a space because SettleMethod appends it straight after its own message.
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
    // Only the last extension is replaced: in/scene.v2.bmp written as PNG into out becomes
    // out/scene.v2.png.
    name.replace_extension(ExtensionOf(format));
    return (std::filesystem::path(folder) / name).string();
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    CommandLine& line = result.line;
    // Built on the first call and shared by later ones; its handlers keep no state of a parse,
    // which lives in the Reading passed to them.
    static const std::vector<ReadingOption> table = MakeOptions();
    Reading reading{line};
    std::vector<std::string> files;
    result.error = ReadOptions<Reading>(arguments, table, reading, files);
    const std::optional<std::string>& outDir = reading.outDir;
    MethodClues& clues = reading.clues;
    // An option error wins over --help. With --help or --version the operands are not checked, so
    // they may be missing.
    if (!result.error.empty()) return result;
    if (line.help || line.version) return result;

    // A batch puts the pattern first, since any number of depth images may follow it; a single job
    // has it second, after the depth image. The operands are not counted yet, hence the bounds
    // test below.
    const size_t patternAt = outDir ? 0 : 1;
    if (patternAt < files.size()) {
        if (const std::optional<int> dots = ParseDotsPattern(files[patternAt])) {
            // A count outside the limits is an error and is not tried as a file name.
            if (*dots < kFewestDots || *dots > kMostDots) {
                result.error =
                    "the pattern dots:N wants N from 2 to 256, not '" + files[patternAt] + "'";
                return result;
            }
            line.dots = *dots;
            // Fills the clue only when no option has, so that messages name the option the user
            // typed first.
            if (clues.constrained.empty()) clues.constrained = "a dots:N pattern";
        }
    }
    // A fraction of a pixel is no repeat the classic method can draw: such a repeat
    // belongs to the constrained method as its own options do.
    const HideOptions& options = line.options;
    if (options.repeatWidth && !options.repeat && clues.constrained.empty()) {
        clues.constrained = "--repeat=" + reading.repeatTyped + " (a fraction of a pixel)";
    }
    // Must follow the two clues added above: that is how dots:16 or --repeat=90.5 clashes with
    // --method=classic just as a constrained option does.
    if (std::string error = SettleMethod(clues, line); !error.empty()) {
        result.error = error;
        return result;
    }

    if (outDir) {
        // The first operand is the pattern, so two operands make the smallest batch, with one job.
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
        // Leaves before the --format check below, which would refuse the option for named files; a
        // batch has already used it for its output names.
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
    if (reading.formatGiven && !stream) {
        result.error =
            "--format is for --out-dir and an OUTPUT of -; a file's own name gives its "
            "format";
        return result;
    }
    // A stream has no extension to judge. A file must have one that names a known format, and this
    // is settled before any picture is made.
    if (!stream && !FormatNamed(files[2])) {
        result.error = UnwritableName(files[2]);
        return result;
    }
    line.pattern = files[1];
    line.jobs.push_back(Job{files[0], files[2]});
    return result;
}

}  // namespace molvex::cli
