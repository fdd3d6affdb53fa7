#include "ui/settings.h"

#include <cmath>
#include <limits>

#include "bitmap/bitmap_format.h"
#include "platform/dir_search.h"
#include "platform/files.h"

namespace molvex {

Settings settings;

namespace {
constexpr int kRealMantissaBits = 40;  // the hidden 1 and 39 stored fraction bits
constexpr int kRealExponentBias = 129;
}  // namespace

double ToReal48(double value) {
    if (std::isnan(value) || value == 0) return 0;
    const double largest =
        std::ldexp(2.0 - std::ldexp(1.0, 1 - kRealMantissaBits), 255 - kRealExponentBias);
    if (std::isinf(value)) return std::copysign(largest, value);
    int exponent = 0;
    double fraction =
        std::frexp(value, &exponent);  // value = fraction * 2^exponent, 0.5 <= |fraction| < 1
    // std::round rounds halves away from zero, as the format's rounding does.
    double mantissa = std::round(std::ldexp(fraction, kRealMantissaBits));
    double rounded = std::ldexp(mantissa, exponent - kRealMantissaBits);
    std::frexp(rounded, &exponent);
    // The format holds 1.f * 2^(e - 129) for e in 1..255; frexp's exponent is one more.
    const int stored = exponent - 1 + kRealExponentBias;
    if (stored < 1) return 0;
    if (stored > 255) return std::copysign(largest, value);
    return rounded;
}

int16_t ClampToInt16(long long value) {
    if (value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(value);
}

std::string LimitFileName(std::string_view name) {
    return std::string(name.substr(0, kMaxFileNameLength));
}

void ResolveFileName(std::string& name) {
    // The null device is never looked up on disk.
    if (IsNullDeviceName(name)) {
        name = kNulName;
        return;
    }
    auto found = name.empty() ? std::nullopt : FindFirstFile(name);
    name = found ? *found : std::string(kNulName);
}

void ReadPatternWidth() {
    patternHeader = ReadImageHeaders(settings.patternName);
    settings.maxRepeat = ClampToInt16(patternHeader.info.biWidth);
    settings.repeatScale = settings.maxRepeat;
}

}  // namespace molvex
