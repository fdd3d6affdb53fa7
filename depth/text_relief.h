#pragma once
// Letters in relief drawn stripe by stripe: the coverage kept as the rasteriser's
// runs and the outline as the pixels it cuts, so that a picture of text of any size
// is drawn without holding more than a few of its rows.

#include <cstdint>

#include "depth/glyph_coverage.h"
#include "stereo/depth_stripes.h"

namespace molvex::depth {

// The relief of the ink in spans (sealed here), a rounded bevel bevel pixels wide
// (see BevelHeight) up to flat tops at top; the outline's cuts are found on threads
// threads.
stereo::DepthStripes ReliefStripes(CoverageSpans spans, double bevel, float top, int threads);

}  // namespace molvex::depth
