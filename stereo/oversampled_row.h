#pragma once
// The points of a row built N times wider than the picture.

#include <cstdint>

#include "stereo/separation_table.h"

namespace molvex::stereo {

// Point k of pixel x sits at x + (k + 1/2) / N - 1/2, between the two depths
// around it; the ends keep the end depths. z holds width depths, wide N x width.
void InterpolateWideDepth(const float* z, int32_t width, int n, float* wide);

// Marks the pixels whose N points are drawn as one: every point links the same point
// of the pixels one whole-pixel separation away, as at N = 1. Points linked apart
// give depth between whole pixels on a slope, but each pixel is then a blend of
// chains that its partners repeat only in part; so they are kept to the sloping
// surface. A pixel is drawn whole within reachPx of a step, where the separation
// jumps by more than half a pixel from one pixel to the next: there a blend of the
// two sides matches neither, and a point a fraction of a pixel past a near edge is
// hidden where its pixel is seen. And where the separation stays the same for
// reachPx pixels on either side, or up to the row's end, a flat surface, which gains
// nothing from depth between pixels and keeps its texture sharp. The separations
// are reachOfLevel's (in points), into spans (width of them). Marks whole[x * n + k]
// for every k; returns whether any pixel is marked.
bool MarkWholePixels(const float* z, int32_t width, int n, const LinkPair* reachOfLevel,
                     int32_t reachPx, int32_t* spans, uint8_t* whole);

}  // namespace molvex::stereo
