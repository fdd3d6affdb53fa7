#pragma once
// The values of the tools' options: numbers with a range, seeds, lengths with a unit
// and the random-dot pattern name. Each returns nothing for text it refuses; the
// caller words the message, since it knows the option.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace molvex::cli {

// The text in lower case (ASCII), for values given in any case.
std::string Lowercase(std::string_view text);

// ", not 'value'": the end of a refusal that quotes what was typed.
std::string NotValue(const std::string& value);

// A finite decimal number, such as "0.25", "1e-2" or "97.5"; nothing else around it.
std::optional<double> ParseNumber(std::string_view text);

// A whole number in decimal digits, such as "7"; no sign, no fraction.
std::optional<int> ParseCount(std::string_view text);

// A whole number from low to high, such as "7"; no '+' and no fraction.
std::optional<int> ParseWholeWithin(std::string_view text, int low, int high);

// A picture's size as "WxH" (or "WXH"), each side a whole number from 1 to 16384.
struct PictureSize {
    int width = 0, height = 0;
};
std::optional<PictureSize> ParseSize(std::string_view text);

// A random seed: a whole number from 0 to 4294967295, in decimal digits alone.
std::optional<uint32_t> ParseSeed(std::string_view text);

// A length with its unit, "63mm" or "2.5in", in millimetres.
std::optional<double> ParseLengthMm(std::string_view text);

// "dots:N" gives its N when N is a whole number (in range or not); any other text,
// such as a file name, gives nothing. A name that starts with "dots:" but has no
// whole number after it gives -1, so that a typo is not taken for a file.
std::optional<int> ParseDotsPattern(std::string_view text);

}  // namespace molvex::cli
