/*
 * Turns the arguments of molvex-decode into a filled CommandLine or an error text. A table built
 * once pairs options with functions that check a value and store it; ReadOptions applies it and
 * gathers the remaining arguments as file names. ParseCommandLine then checks what no single
 * option can: the order of the two separations, the number of files and the output's name. An
 * empty error means the line is valid, or that help or the version was asked for.
 */
#include "tools/molvex_decode/decode_options.h"

#include <optional>
#include <string_view>

#include "tools/common/option_reader.h"
#include "tools/common/option_values.h"
#include "tools/common/output_format.h"
#include "tools/common/synthesis_options.h"

namespace molvex::decode_cli {

// The defaults, limits and exit statuses quoted here are only words; the code does not read them,
// so a change to the behaviour must be repeated in this text.
const char kUsage[] =
    "Usage: molvex-decode [OPTION]... STEREOGRAM OUTPUT\n"
    "Recover the depth a stereogram hides and write it as an 8-bit grey picture of\n"
    "the same size, white nearest: a PNG file when OUTPUT ends in .png, a bitmap when\n"
    "it ends in .bmp (in any case); other names are refused.\n"
    "\n"
    "The stereogram is a PNG, JPEG, WebP or netpbm file or a Windows bitmap, made of\n"
    "random dots or of a repeating pattern. The far and near separations are found\n"
    "from the picture itself unless given.\n"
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
    "Prints the separations found and the share of pixels matched clearly on\n"
    "standard error. An OUTPUT of - writes the picture, a PNG, to standard output.\n"
    "Exit status: 0 done, 1 a stereogram refused or unreadable or an output that\n"
    "cannot be written, 2 bad usage.\n";

const char kVersion[] = "molvex-decode (MOLVEX) 2.0\n";

namespace {

// Both bounds are included: 2 and 1000000 pass, while 1.9 and 1000001 give nullopt, as does text
// that ParseNumber refuses.
std::optional<double> Pixels(const std::string& text) {
    const std::optional<double> value = cli::ParseNumber(text);
    if (!value || *value < 2 || *value > 1e6) return std::nullopt;
    return value;
}

// An option setting one end of the separation range.
cli::Option<CommandLine> SeparationOption(std::string_view name,
                                          double stereo::DecodeOptions::*end) {
    // The member pointer says which end to set, so both options share one check. The lambda keeps
    // name as a view, not a copy, so it must refer to text that outlives the table, as the
    // literals passed below do.
    return {name, true, [name, end](const std::string& value, CommandLine& line) {
                const std::optional<double> pixels = Pixels(value);
                if (!pixels) {
                    return "--" + std::string(name) + " wants a number of pixels, 2 or more" +
                           cli::NotValue(value);
                }
                // Reached only with an accepted value, so a refused one leaves the range as it
                // was. The empty string returned next means no error.
                line.options.*end = *pixels;
                return std::string();
            }};
}

const std::vector<cli::Option<CommandLine>>& Options() {
    // The lambda runs on the first call only, and the language makes that safe even when several
    // threads arrive together; later calls return the same table.
    static const std::vector<cli::Option<CommandLine>> table = [] {
        std::vector<cli::Option<CommandLine>> options = {
            SeparationOption("min-separation", &stereo::DecodeOptions::minSeparation),
            SeparationOption("max-separation", &stereo::DecodeOptions::maxSeparation),
            cli::CrossEyedOption<CommandLine>(
                [](CommandLine& line) { line.options.crossEyed = true; }),
            cli::ThreadsOption<CommandLine>(
                [](CommandLine& line, int threads) { line.options.threads = threads; }),
        };
        cli::AddOptions(options, cli::HelpAndVersionOptions<CommandLine>());
        return options;
    }();
    return table;
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    CommandLine& line = result.line;
    std::vector<std::string> files;
    result.error = cli::ReadOptions<CommandLine>(arguments, Options(), line, files);
    if (!result.error.empty()) return result;
    // Leaves before the checks on files, so --help on its own is not reported as a missing
    // operand.
    if (line.help || line.version) return result;
    const stereo::DecodeOptions& options = line.options;
    // An end that is zero is not compared; values given as options are at least 2. Equal ends
    // pass, so 40 and 40 is accepted, while a minimum of 60 with a maximum of 40 is refused.
    if (options.minSeparation > 0 && options.maxSeparation > 0 &&
        options.maxSeparation < options.minSeparation) {
        result.error = "--max-separation is below --min-separation";
        return result;
    }
    if (files.size() != 2) {
        result.error = files.size() < 2 ? "missing file operand: STEREOGRAM OUTPUT wanted"
                                        : "too many file operands: STEREOGRAM OUTPUT wanted";
        return result;
    }
    // Refusing the name here spares a whole decode whose result could not be written. The writer
    // in main.cpp asks OutputFormat with the same kPng argument, and the two calls should stay
    // alike.
    if (!cli::OutputFormat(files[1], cli::PictureFormat::kPng)) {
        result.error = cli::UnwritableName(files[1]);
        return result;
    }
    // Stored after the last check, so a result with an error still has both names empty.
    line.stereogram = files[0];
    line.output = files[1];
    return result;
}

}  // namespace molvex::decode_cli
