#pragma once
// Laid-out text drawn as coverage: the share of each pixel the letters ink, 0..1,
// by FreeType's anti-aliasing rasteriser on the unhinted outlines.

#include "depth/framing.h"
#include "depth/text_layout.h"
#include "image/image.h"

namespace molvex::depth {

// Adds the layout's ink, placed by its font units, into coverage (each pixel keeps
// the larger value), clipped to the picture.
void DrawCoverage(const TextLayout& layout, const Placement& placement,
                  image::Image<float>& coverage);

}  // namespace molvex::depth
