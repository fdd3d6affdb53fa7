/*
 * Turns signed outline distances into heights from 0 to 1.
 */
#include "depth/bevel.h"

#include <algorithm>
#include <cmath>

namespace molvex::depth {

float BevelHeight(float distance, double bevel) {
    const double in = static_cast<double>(distance) + 0.5;
    if (bevel <= 0) return static_cast<float>(std::clamp(in, 0.0, 1.0));
    const double t = std::clamp(in / bevel, 0.0, 1.0);
    // With bevel 4 and distance 1.5, t is 0.5 and the height about 0.87.
    return static_cast<float>(std::sqrt(1 - (1 - t) * (1 - t)));
}

}  // namespace molvex::depth
