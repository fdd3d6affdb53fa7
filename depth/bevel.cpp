#include "depth/bevel.h"

#include <algorithm>
#include <cmath>

#include "depth/edge_distance.h"

namespace molvex::depth {

float BevelHeight(float distance, double bevel) {
    const double in = static_cast<double>(distance) + 0.5;
    if (bevel <= 0) return static_cast<float>(std::clamp(in, 0.0, 1.0));
    const double t = std::clamp(in / bevel, 0.0, 1.0);
    return static_cast<float>(std::sqrt(1 - (1 - t) * (1 - t)));
}

image::Image<float> BevelledRelief(const image::Image<float>& coverage, double bevel, int threads) {
    // Beyond the bevel every pixel stands flat, inside or out: no nearer distances
    // are needed.
    image::Image<float> relief = SignedEdgeDistance(coverage, threads, bevel + 2);
    for (float& value : relief.Pixels()) value = BevelHeight(value, bevel);
    return relief;
}

}  // namespace molvex::depth
