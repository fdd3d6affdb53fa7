#include "tools/common/synthesis_values.h"

#include <string>

#include "tools/common/option_values.h"

namespace molvex::cli {

std::optional<bool> ParseNearBlack(std::string_view text) {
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

}  // namespace molvex::cli
