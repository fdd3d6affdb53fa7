/*
 * Two tables of command-line options, one for each drawing method, and the functions that check a
 * typed value and store it in HideOptions. An Apply function answers with an empty string when it
 * took the value, or with the refusal to show, in which case it has left the options as they were.
 * The two accessors hand out views of the tables, which live as long as the program, so nothing is
 * copied.
 */
#include "tools/molvex_hide/method_options.h"

#include "tools/common/option_kinds.h"
#include "tools/common/option_values.h"
#include "tools/common/synthesis_options.h"
#include "ui/settings.h"

namespace molvex::cli {

namespace {

constexpr double kMostEyeSeparationMm = 200;

std::string ApplyZScale(const std::string& value, HideOptions& options) {
    // Stored as the Z dialog stores it: in the setting's own real format, then
    // clamped into 0..2.
    const std::optional<double> typed = ParseNumber(value);
    if (!typed) return "--z-scale wants a number from 0 to 2" + NotValue(value);
    double stored = ToReal48(*typed);
    // Written as a negated test so that a NaN, which fails every comparison, would become 0 too. A
    // number out of range is not refused: -1 is stored as 0 and 2.5 as 2.
    if (!(stored >= 0)) stored = 0;
    if (stored > 2) stored = 2;
    options.zScale = stored;
    return {};
}

std::string ApplyMode(const std::string& value, HideOptions& options) {
    const std::optional<int> mode = ParseCount(value);
    if (!mode || *mode > 6) return "--mode wants a mode from 0 to 6" + NotValue(value);
    options.mode = *mode;
    return {};
}

std::string ApplyEyeSeparation(const std::string& value, HideOptions& options) {
    const std::optional<double> mm = ParseLengthMm(value);
    // The bounds are tested after the unit is resolved: 200mm passes, while 8in, which is 203.2
    // mm, is refused.
    if (!mm || *mm <= 0 || *mm > kMostEyeSeparationMm) {
        return "--eye-separation wants a length above 0 and up to 200mm, such as 63mm or 2.5in" +
               NotValue(value);
    }
    options.eyeSeparationMm = *mm;
    return {};
}

std::string ApplyColours(const std::string& value, HideOptions& options) {
    // Compared as text, not as a number, so 0256 is refused as well.
    if (value != "256") return "--colours wants 256" + NotValue(value);
    options.colours = 256;
    return {};
}

// The symmetry words are typed in lower case but stored as their upper-case partners: rtl is kept
// as RTL.
const Option<HideOptions> kClassic[] = {
    {"z-scale", true, ApplyZScale},
    WordOption<HideOptions, std::string>(
        "symmetry", {{"ltr", "LTR"}, {"symm", "SYMM"}, {"rtl", "RTL"}}, "ltr, symm or rtl",
        [](HideOptions& options, const std::string& kind) { options.symmetry = kind; }),
    FlagOption<HideOptions>("invert", [](HideOptions& options) { options.invert = true; }),
    {"mode", true, ApplyMode},
    FlagOption<HideOptions>("no-caption", [](HideOptions& options) { options.caption = false; }),
};

const Option<HideOptions> kConstrained[] = {
    NearOption<HideOptions>([](HideOptions& options, bool black) { options.nearBlack = black; }),
    DepthOfFieldOption<HideOptions>(
        [](HideOptions& options, double mu) { options.depthOfField = mu; }),
    {"eye-separation", true, ApplyEyeSeparation},
    OversampleOption<HideOptions>([](HideOptions& options, int n) { options.oversample = n; }),
    {"colours", true, ApplyColours},
    CrossEyedOption<HideOptions>([](HideOptions& options) { options.crossEyed = true; }),
};

}  // namespace

std::span<const Option<HideOptions>> ClassicOptions() {
    return kClassic;
}

std::span<const Option<HideOptions>> ConstrainedOptions() {
    return kConstrained;
}

}  // namespace molvex::cli
