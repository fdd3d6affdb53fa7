/*
 * Turns option text into numbers, sizes, lengths and pattern counts. The numeric parsers rest on
 * from_chars and accept a value only when it used up the whole text, so trailing characters and
 * leading spaces are refused. The composite forms split their text first and hand the pieces to
 * the simpler parsers.
 */
#include "tools/common/option_values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "stereo/viewing_model.h"

namespace molvex::cli {

std::string Lowercase(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string NotValue(const std::string& value) {
    return ", not '" + value + "'";
}

std::optional<double> ParseNumber(std::string_view text) {
    // from_chars takes no leading '+', and neither do we: one spelling per number.
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan", hence the test for a finite value, which lets callers
    // compare ranges without meeting a NaN.
    if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> ParseCount(std::string_view text) {
    // The range alone would let "-0" through, since it parses to 0.
    if (text.starts_with('-')) return std::nullopt;
    return ParseWholeWithin(text, 0, std::numeric_limits<int>::max());
}

std::optional<int> ParseWholeWithin(std::string_view text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // A number too large for int sets error, so it is refused rather than clipped.
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

std::optional<PictureSize> ParseSize(std::string_view text) {
    constexpr int kMostSide = 16384;
    // Lowercase keeps the length, so the position found in the copy also holds in text. In
    // "1280x720x2" the split is at the first x, and "720x2" then fails as a height.
    const size_t x = Lowercase(text).find('x');
    if (x == std::string::npos) return std::nullopt;
    const std::optional<int> width = ParseWholeWithin(text.substr(0, x), 1, kMostSide);
    const std::optional<int> height = ParseWholeWithin(text.substr(x + 1), 1, kMostSide);
    if (!width || !height) return std::nullopt;
    return PictureSize{*width, *height};
}

std::optional<uint32_t> ParseSeed(std::string_view text) {
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    // Reading into an unsigned type makes from_chars refuse a minus sign, and 4294967296 is
    // reported as out of range.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

std::optional<double> ParseLengthMm(std::string_view text) {
    // Two characters of unit and at least one of number; this also keeps the subtractions below
    // from wrapping.
    if (text.size() < 3) return std::nullopt;
    const std::string_view unit = text.substr(text.size() - 2);
    const std::optional<double> number = ParseNumber(text.substr(0, text.size() - 2));
    if (!number) return std::nullopt;
    if (unit == "mm") return *number;
    if (unit == "in") return *number * stereo::kMillimetresPerInch;
    return std::nullopt;
}

std::optional<int> ParseDotsPattern(std::string_view text) {
    constexpr std::string_view kPrefix = "dots:";
    if (!text.starts_with(kPrefix)) return std::nullopt;
    // ParseCount takes no sign, so "dots:-3" gives -1 just as "dots:x" does.
    return ParseCount(text.substr(kPrefix.size())).value_or(-1);
}

}  // namespace molvex::cli
