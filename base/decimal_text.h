#pragma once
// The spelling of a decimal number that both the program's prompts and the tools'
// command lines take: digits, optionally a point with at least one digit behind it,
// and optionally an exponent with at least one digit; neither ".5" nor "1." is one.

#include <string_view>

namespace molvex {

// Whether a leading '+' may stand before the number ('-' always may).
enum class PlusSign { kAllowed, kRefused };

// True when the whole of text is such a number.
bool IsDecimalNumber(std::string_view text, PlusSign plus);

}  // namespace molvex
