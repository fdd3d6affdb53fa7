#include "platform/fixed_point.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace molvex {

namespace {

constexpr int kSignificantDigits = 11;

// Adds one to a string of decimal digits.
void Increment(std::string& digits) {
    for (auto at = digits.rbegin(); at != digits.rend(); ++at) {
        if (*at != '9') {
            ++*at;
            return;
        }
        *at = '0';
    }
    digits.insert(digits.begin(), '1');
}

}  // namespace

std::string FixedPoint(double value, int decimals) {
    if (!std::isfinite(value)) {
        char text[16];
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        return text;
    }
    // "d.dddddddddde+x": the significant digits and the power of ten of the first.
    char scientific[32];
    std::snprintf(scientific, sizeof scientific, "%.*e", kSignificantDigits - 1, std::fabs(value));
    std::string significant =
        std::string(1, scientific[0]) + std::string(scientific + 2, kSignificantDigits - 1);
    const int exponent = std::atoi(scientific + kSignificantDigits + 2);

    // The value times 10^decimals, rounded half up, as digits: the significant digits
    // that stay, plus one when the first one dropped is 5 or more.
    const long long kept = static_cast<long long>(exponent) + 1 + decimals;
    std::string scaled;
    if (kept >= kSignificantDigits) {
        scaled = significant + std::string(static_cast<size_t>(kept - kSignificantDigits), '0');
    } else if (kept >= 0) {
        scaled = significant.substr(0, static_cast<size_t>(kept));
        if (significant[static_cast<size_t>(kept)] >= '5') Increment(scaled);
    }
    scaled.erase(0, scaled.find_first_not_of('0'));
    if (scaled.size() < static_cast<size_t>(decimals) + 1) {
        scaled.insert(0, static_cast<size_t>(decimals) + 1 - scaled.size(), '0');
    }
    if (decimals > 0) {
        scaled.insert(scaled.end() - decimals, '.');
    }
    return value < 0 ? "-" + scaled : scaled;
}

}  // namespace molvex
