#pragma once
// Letters in relief: flat tops at 1 over a far background at 0, joined by a rounded
// bevel.

namespace molvex::depth {

// The relief over each pixel from its signed distance to the outline (see
// SignedEdgeDistance). A pixel whose centre lies u = distance + 0.5 pixels in from
// where it would be wholly outside rises along a quarter circle of radius bevel,
// sqrt(1 - (1 - u / bevel)^2), and stands at 1 from u = bevel on: the ramp is bevel
// pixels wide, steepest at the outline. With no bevel the relief is the coverage,
// u clamped to 0..1.
float BevelHeight(float distance, double bevel);

}  // namespace molvex::depth
