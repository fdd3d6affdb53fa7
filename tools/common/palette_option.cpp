/*
 * Turns a --palette value into a palette setting, matching its words against a lower-case copy.
 */
#include "tools/common/palette_option.h"

#include "tools/common/option_values.h"

namespace molvex::cli {

std::optional<PaletteOption> ParsePaletteOption(const std::string& value) {
    const std::string lower = Lowercase(value);
    if (lower == "pattern") return PaletteOption{};
    // "random:" is 7 characters, so "random:3" has length 8 with its digit at index 7; "random:12"
    // and "random:9" are both refused.
    if (lower.starts_with("random:") && lower.size() == 8 && lower[7] >= '0' && lower[7] <= '8') {
        return PaletteOption{PaletteChoice::kRandom, lower[7] - '0', {}};
    }
    // The file name keeps its case.
    if (lower.starts_with("map:") && value.size() > 4) {
        return PaletteOption{PaletteChoice::kColourMap, 0, value.substr(4)};
    }
    return std::nullopt;
}

}  // namespace molvex::cli
