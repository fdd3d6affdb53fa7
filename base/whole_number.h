#pragma once
// Whole numbers as the program reads them from the keyboard and from colour maps: an
// optional sign, then decimal digits or '$' and hexadecimal digits, nothing else.

#include <string_view>

namespace molvex {

// Sets value and returns true for a number; a magnitude past the 64-bit range gives
// the nearest end of it. Returns false, value unchanged, for any other text.
bool ParseInteger(std::string_view token, long long& value);

}  // namespace molvex
