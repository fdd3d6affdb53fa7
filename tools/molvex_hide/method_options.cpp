#include "tools/molvex_hide/method_options.h"

#include "tools/common/option_values.h"
#include "tools/common/synthesis_values.h"
#include "ui/settings.h"

namespace molvex::cli {

namespace {

constexpr double kMostEyeSeparationMm = 200;

}  // namespace

// The options that only the classic method reads, as the menu's settings.
std::string ApplyClassicOption(std::string_view option, const std::string& value,
                               HideOptions& options) {
    const std::string name = "--" + std::string(option);
    if (option == "z-scale") {
        // Stored as the Z dialog stores it: in the setting's own real format, then
        // clamped into 0..2.
        const std::optional<double> typed = ParseNumber(value);
        if (!typed) return name + " wants a number from 0 to 2" + NotValue(value);
        double stored = ToReal48(*typed);
        if (!(stored >= 0)) stored = 0;
        if (stored > 2) stored = 2;
        options.zScale = stored;
    } else if (option == "symmetry") {
        const std::string kind = Lowercase(value);
        if (kind == "ltr") {
            options.symmetry = "LTR";
        } else if (kind == "symm") {
            options.symmetry = "SYMM";
        } else if (kind == "rtl") {
            options.symmetry = "RTL";
        } else {
            return name + " wants ltr, symm or rtl" + NotValue(value);
        }
    } else if (option == "invert") {
        options.invert = true;
    } else if (option == "mode") {
        const std::optional<int> mode = ParseCount(value);
        if (!mode || *mode > 6) return name + " wants a mode from 0 to 6" + NotValue(value);
        options.mode = *mode;
    } else if (option == "no-caption") {
        options.caption = false;
    }
    return {};
}

std::string ApplyConstrainedOption(std::string_view option, const std::string& value,
                                   HideOptions& options) {
    const std::string name = "--" + std::string(option);
    if (option == "near") {
        const std::optional<bool> nearBlack = ParseNearBlack(value);
        if (!nearBlack) return name + " wants white or black" + NotValue(value);
        options.nearBlack = *nearBlack;
    } else if (option == "depth") {
        const std::optional<double> mu = ParseDepthOfField(value);
        if (!mu) return name + " wants a number from 0 to 1" + NotValue(value);
        options.depthOfField = *mu;
    } else if (option == "eye-separation") {
        const std::optional<double> mm = ParseLengthMm(value);
        if (!mm || *mm <= 0 || *mm > kMostEyeSeparationMm) {
            return name + " wants a length above 0 and up to 200mm, such as 63mm or 2.5in" +
                   NotValue(value);
        }
        options.eyeSeparationMm = *mm;
    } else if (option == "oversample") {
        const std::optional<int> n = ParseOversample(value);
        if (!n) return name + " wants 1, 2, 4 or 8" + NotValue(value);
        options.oversample = *n;
    } else if (option == "colours") {
        if (value != "256") return name + " wants 256" + NotValue(value);
        options.colours = 256;
    } else if (option == "cross-eyed") {
        options.crossEyed = true;
    }
    return {};
}

}  // namespace molvex::cli
