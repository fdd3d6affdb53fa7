/*
 * Checks a number's spelling in one pass from left to right, each part moving the position on,
 * without computing a value.
 */
#include "base/decimal_text.h"

namespace molvex {

namespace {

size_t SkipDigits(std::string_view text, size_t at) {
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at;
}

}  // namespace

bool IsDecimalNumber(std::string_view text, PlusSign plus) {
    size_t at = 0;
    if (at < text.size() && (text[at] == '-' || (text[at] == '+' && plus == PlusSign::kAllowed))) {
        ++at;
    }
    size_t end = SkipDigits(text, at);
    // No movement means no digit, which refuses an empty text, a lone sign and ".5".
    if (end == at) return false;
    at = end;
    if (at < text.size() && text[at] == '.') {
        end = SkipDigits(text, at + 1);
        if (end == at + 1) return false;
        at = end;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        end = SkipDigits(text, at);
        if (end == at) return false;
        at = end;
    }
    // Leftovers refuse the text, such as the second point in "1.2.3".
    return at == text.size();
}

}  // namespace molvex
