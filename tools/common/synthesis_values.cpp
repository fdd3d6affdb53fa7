/*
 * Strict readers for the shared synthesis options, which yield an empty optional for refused text,
 * with the width check and its pixel wording.
 */
#include "tools/common/synthesis_values.h"

#include <cstdio>
#include <string>

#include "tools/common/option_values.h"

namespace molvex::cli {

std::optional<bool> ParseNearBlack(std::string_view text) {
    // Folding case first lets "Black" and "BLACK" match as well.
    const std::string end = Lowercase(text);
    if (end != "white" && end != "black") return std::nullopt;
    return end == "black";
}

std::optional<double> ParseDepthOfField(std::string_view text) {
    const std::optional<double> mu = ParseNumber(text);
    if (!mu || *mu < 0 || *mu > 1) return std::nullopt;
    return mu;
}

std::optional<int> ParseOversample(std::string_view text) {
    const std::optional<int> n = ParseCount(text);
    if (!n || (*n != 1 && *n != 2 && *n != 4 && *n != 8)) return std::nullopt;
    return n;
}

std::string RepeatWidthRefusal(const std::string& name, int32_t width, double repeatWidth) {
    // Too narrow a picture is reported first: width 64 with repeat 97.5 gives "64 pixels wide,
    // narrower than the repeat width of 97.5 px".
    if (repeatWidth > width) {
        return name + ": " + std::to_string(width) +
               " pixels wide, narrower than the repeat width of " + FormatPixels(repeatWidth);
    }
    if (repeatWidth < 1) return name + ": a repeat width below 1 pixel cannot be drawn";
    return {};
}

std::string FormatPixels(double pixels) {
    char text[32];
    // Rounds to one decimal, so 97.46 shows as "97.5 px".
    std::snprintf(text, sizeof text, "%.1f px", pixels);
    return text;
}

}  // namespace molvex::cli
