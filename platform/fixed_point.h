#pragma once
// Real numbers written in fixed point as the console writes them.

#include <string>

namespace molvex {

// The value with `decimals` digits after the point (none and no point for 0). The
// value is first taken to the 11 significant decimal digits a 6-byte real carries,
// so a setting typed as 0.0005 shows as the half it was meant to be, not as the
// binary value just below it; a half of the last digit shown then rounds away from
// zero. Infinities and NaNs are written as printf writes them.
std::string FixedPoint(double value, int decimals);

}  // namespace molvex
