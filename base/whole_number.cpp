/*
 * Reads a signed decimal or '$' hexadecimal token digit by digit, stopping at the 64-bit limits
 * instead of overflowing.
 */
#include "base/whole_number.h"

#include <limits>

namespace molvex {

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ParseInteger(std::string_view token, long long& value) {
    size_t at = 0;
    bool negative = false;
    if (at < token.size() && (token[at] == '+' || token[at] == '-')) {
        negative = token[at] == '-';
        ++at;
    }
    const bool hex = at < token.size() && token[at] == '$';
    if (hex) ++at;
    const int base = hex ? 16 : 10;
    if (at == token.size()) return false;
    // Gathered as a negative magnitude, which reaches the lowest int64 too.
    constexpr long long kLowest = std::numeric_limits<long long>::min();
    long long magnitude = 0;  // <= 0
    bool saturated = false;
    for (; at < token.size(); ++at) {
        const int digit = HexDigitValue(token[at]);
        if (digit < 0 || digit >= base) return false;
        // The remaining characters are still checked, so an overlong run ending in a letter is
        // refused, not clamped.
        if (saturated) continue;
        // Tested before the step, as signed overflow is undefined. For base 10 and digit 8 the
        // bound is -922337203685477580, from which the step lands exactly on kLowest.
        if (magnitude < (kLowest + digit) / base) {
            saturated = true;
            continue;
        }
        magnitude = magnitude * base - digit;
    }
    if (negative) {
        value = saturated ? kLowest : magnitude;
    } else {
        // kLowest has no positive counterpart, so negating it would overflow.
        value =
            saturated || magnitude == kLowest ? std::numeric_limits<long long>::max() : -magnitude;
    }
    return true;
}

}  // namespace molvex
