/*
 * Turns the argument strings into a CommandLine in two steps. First a table of options reads each
 * value by itself into a Reading, noting which options were given; then Settle takes the three
 * operands and judges the combinations that no single option can see. Errors travel as strings,
 * where an empty one means success, and the second step runs only if the first found none. The
 * usage text and the rounding of the GIF delay are kept here too.
 */
#include "tools/molvex_pair/pair_options.h"

#include <cmath>
#include <string_view>

#include "tools/common/depth_source_options.h"
#include "tools/common/option_kinds.h"
#include "tools/common/option_reader.h"
#include "tools/common/option_values.h"
#include "tools/common/output_format.h"
#include "tools/common/synthesis_options.h"

namespace molvex::pair_cli {

namespace {

using cli::Lowercase;
using cli::NotValue;
using cli::ParseNumber;
using cli::ParseWholeWithin;

// These limits hold for --repeat and again for the separation worked out from the eye distance.
// The error messages and the usage text spell the numbers out, so a change here needs the same
// change there.
constexpr double kFewestRepeat = 2, kMostRepeat = 16384;
constexpr double kMostDpi = 100000;

// Records what was typed, which the CommandLine cannot show: --frames=2 leaves the same value as
// the default, yet it must still be refused for a kind other than wiggle. The three numbers wait
// here because the far separation depends on which of them came together.
struct Given {
    std::optional<double> repeat, dpi, eyeSeparationMm;
    bool anaglyph = false, frames = false, fps = false;
};

// The command line as its options are read, with the options whose meaning waits
// for the rest.
struct Reading {
    CommandLine line;
    Given given;
};

using Option = cli::Option<Reading>;

// Builds the table that ReadOptions works from. The callbacks capture nothing and write only to
// the Reading they are passed, so one table can serve any number of parses.
std::vector<Option> MakeOptions() {
    std::vector<Option> options = {
        cli::WordOption<Reading, PairKind>(
            "kind",
            {{"side-by-side", PairKind::kSideBySide},
             {"cross", PairKind::kCross},
             {"anaglyph", PairKind::kAnaglyph},
             {"wiggle", PairKind::kWiggle}},
            "side-by-side, cross, anaglyph or wiggle",
            [](Reading& reading, PairKind kind) { reading.line.kind = kind; }),
        cli::WordOption<Reading, stereo::AnaglyphColours>(
            "anaglyph",
            {{"plain", stereo::AnaglyphColours::kPlain},
             {"dubois", stereo::AnaglyphColours::kDubois}},
            "plain or dubois",
            [](Reading& reading, stereo::AnaglyphColours colours) {
                reading.line.anaglyph = colours;
                // The flag is set beside the value so that Settle can tell a typed
                // --anaglyph=plain from the default.
                reading.given.anaglyph = true;
            }),
        cli::WholeOption<Reading>("frames", 2, 8,
                                  [](Reading& reading, int frames) {
                                      reading.line.frames = frames;
                                      reading.given.frames = true;
                                  }),
        cli::WholeOption<Reading>("fps", 1, 100,
                                  [](Reading& reading, int fps) {
                                      reading.line.fps = fps;
                                      reading.given.fps = true;
                                  }),
        cli::DepthOfFieldOption<Reading>(
            [](Reading& reading, double mu) { reading.line.model.depthOfField = mu; }),
        {"repeat", true,
         [](const std::string& value, Reading& reading) {
             // The value is stored before it is checked. A refused one stays in the Reading, but
             // the returned message keeps Settle from running, so it never reaches the viewing
             // model.
             std::optional<double>& repeat = reading.given.repeat;
             repeat = ParseNumber(value);
             if (!repeat || *repeat < kFewestRepeat || *repeat > kMostRepeat)
                 return "--repeat wants a number of pixels from 2 to 16384" + NotValue(value);
             return std::string();
         }},
        {"dpi", true,
         [](const std::string& value, Reading& reading) {
             std::optional<double>& dpi = reading.given.dpi;
             dpi = ParseNumber(value);
             // Zero is refused while 100000 itself is accepted.
             if (!dpi || *dpi <= 0 || *dpi > kMostDpi)
                 return "--dpi wants a number above 0, at most 100000" + NotValue(value);
             return std::string();
         }},
        {"eye-separation", true,
         [](const std::string& value, Reading& reading) {
             // Lengths are held in millimetres whatever unit was typed: 2.5in is 63.5. There is no
             // upper limit here, because what counts is the separation in pixels, which Settle
             // checks once the dpi is known.
             std::optional<double>& mm = reading.given.eyeSeparationMm;
             mm = cli::ParseLengthMm(value);
             if (!mm || *mm <= 0)
                 return "--eye-separation wants a length such as 63mm or 2.5in" + NotValue(value);
             return std::string();
         }},
        cli::NearOption<Reading>(
            [](Reading& reading, bool black) { reading.line.nearBlack = black; }),
        cli::ThreadsOption<Reading>(
            [](Reading& reading, int threads) { reading.line.threads = threads; }),
    };
    const auto lineOf = [](Reading& reading) -> CommandLine& { return reading.line; };
    // The shared option lists are written for other structs than Reading. The function passed
    // along with each list finds the right part of the Reading: the SourceSettings for the drawing
    // options, the whole CommandLine for help and version.
    cli::AddOptions(options, cli::DepthDrawingOptions(),
                    [](Reading& reading) -> depth::SourceSettings& { return reading.line.source; });
    cli::AddOptions(options, cli::HelpAndVersionOptions<CommandLine>(), lineOf);
    return options;
}

// Returns the first complaint, or an empty string when the line is valid. On a complaint the line
// may already be partly filled in.
std::string Settle(CommandLine& line, const Given& given, const std::vector<std::string>& files) {
    // The count comes first because the three operands are then taken by index.
    if (files.size() != 3)
        return files.size() < 3 ? "missing file operand: IMAGE DEPTH OUTPUT wanted"
                                : "too many operands: IMAGE DEPTH OUTPUT wanted";
    line.picture = files[0];
    line.depth = files[1];
    line.output = files[2];
    // This test must stay ahead of the conversion below, which reads the dpi without asking
    // whether it is there.
    if (given.eyeSeparationMm && !given.dpi)
        return "--eye-separation needs --dpi, the resolution the picture is seen at";
    if (given.eyeSeparationMm && given.repeat)
        return "--repeat and --eye-separation both set the far separation; give one";
    // Without --repeat or --eye-separation the model keeps its own default far separation.
    if (given.repeat) line.model.farSeparation = *given.repeat;
    if (given.eyeSeparationMm) {
        line.model.farSeparation = stereo::FarSeparationFor(*given.eyeSeparationMm, *given.dpi);
        // Two values that are each acceptable can still combine into a separation that is too
        // small or too large, so the result is held to the same range as --repeat.
        if (line.model.farSeparation < kFewestRepeat || line.model.farSeparation > kMostRepeat)
            return "--eye-separation at that --dpi gives a far separation outside 2 to 16384 px";
    }
    // Checked only after all options are read, so --anaglyph=dubois may stand before or after
    // --kind=anaglyph.
    if (given.anaglyph && line.kind != PairKind::kAnaglyph)
        return "--anaglyph is for --kind=anaglyph";
    if ((given.frames || given.fps) && line.kind != PairKind::kWiggle)
        return "--frames and --fps are for --kind=wiggle";
    if (line.kind == PairKind::kWiggle) {
        // The kind decides which endings are allowed: a wiggle needs a GIF name, and the other
        // kinds need one that FormatNamed recognises.
        if (!cli::NamesGif(line.output))
            return "a wiggle is an animated GIF: OUTPUT must end in .gif, not '" + line.output +
                   "'";
    } else if (!cli::FormatNamed(line.output)) {
        return "OUTPUT must end in .png or .bmp (a wiggle in .gif), not '" + line.output + "'";
    }
    return {};
}

}  // namespace

int GifDelayCentiseconds(int fps) {
    // Dividing by 100.0 keeps the fraction, and lround takes halves away from zero: 8 fps gives
    // 12.5 and so 13, where whole-number division would give 12. The fps must not be zero; the
    // option's range of 1 to 100 keeps the delay between 100 and 1.
    return static_cast<int>(std::lround(100.0 / fps));
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    // The table is built on the first call and shared by later ones.
    static const std::vector<Option> options = MakeOptions();
    Reading reading;
    std::vector<std::string> files;
    ParseResult result;
    result.error = cli::ReadOptions<Reading>(arguments, options, reading, files);
    // Help and version skip the operand checks, so --help alone is not reported as missing its
    // files.
    if (result.error.empty() && !reading.line.help && !reading.line.version) {
        result.error = Settle(reading.line, reading.given, files);
    }
    // The line is handed over even when there is an error, so callers must look at the error
    // before they use it.
    result.line = std::move(reading.line);
    return result;
}

const char kVersion[] = "molvex-pair (MOLVEX) 2.0\n";

// The defaults quoted here repeat the initial values in CommandLine and must follow them, such as
// 2 frames and 8 fps. The 25.6 px comes from the formula in the text: with R 128 and mu 1/3, s(0)
// is 128 and s(1) is 256 * (2/3) / (5/3) = 102.4, a difference of 25.6.
const char kUsage[] =
    "Usage: molvex-pair [OPTION]... IMAGE DEPTH OUTPUT\n"
    "Make the two eyes' views of a picture from its depth map, for people who cannot\n"
    "free-view a stereogram: a stereo pair, a red-cyan anaglyph or a wiggle GIF.\n"
    "IMAGE and DEPTH must be the same size; DEPTH is white nearest.\n"
    "\n"
    "  --kind=KIND           side-by-side (the default: the left view on the left, for\n"
    "                        parallel viewing), cross (the views swapped, for crossed\n"
    "                        eyes), anaglyph (red from the left view, green and blue\n"
    "                        from the right, for red-cyan glasses, red on the left eye)\n"
    "                        or wiggle (an animated GIF going from one view to the other)\n"
    "  --anaglyph=COLOURS    plain (the default) or dubois: least-squares colours that\n"
    "                        keep skin tones and mixed colours, a little darker\n"
    "  --frames=N            a wiggle's views from the left eye to the right, 2 to 8\n"
    "                        (default 2); more frames move more smoothly\n"
    "  --fps=N               a wiggle's frames a second, 1 to 100 (default 8); the GIF\n"
    "                        delay is in hundredths of a second, 100/N rounded to the\n"
    "                        nearest\n"
    "  --repeat=PX           the far separation R of the viewing model (default 128):\n"
    "                        a point at depth z moves between the views by\n"
    "                        s(0) - s(z), s(z) = 2R(1 - mu z)/(2 - mu z)\n"
    "  --depth=MU            the depth of field mu, 0 to 1 (default 1/3): the nearest\n"
    "                        points move by R mu/(2 - mu), 25.6 px at the defaults\n"
    "  --dpi=N --eye-separation=LENGTH\n"
    "                        R from the eyes' distance (63mm or 2.5in) at N dots an inch\n"
    "  --near=END            which end of DEPTH is nearest: white (default) or black\n"
    "DEPTH may also be a SOURCE, drawn at IMAGE's size: text:WORDS, or a 3D model\n"
    "file (OBJ, STL, PLY, OFF, glTF, ...), as molvex-depth draws them, with\n"
    "  --font=FONT --bevel=PX  for text, --view=YAW,PITCH --perspective=DEG  for models\n"
    "  --threads=N           rows made on N threads (default: every core)\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "OUTPUT ends in .png or .bmp (24-bit colour), or .gif for a wiggle; it is written\n"
    "whole or not at all. Near pixels hide what lies behind them; the background a near\n"
    "edge uncovers is filled from the far side.\n"
    "Exit status: 0 done, 1 an input refused or an output not written (one line on\n"
    "standard error), 2 bad usage.\n";

}  // namespace molvex::pair_cli
