#pragma once
// The points of a row built N times wider than the picture.

#include <cstdint>

#include "stereo/separation_table.h"

namespace molvex::stereo {

// Point k of pixel x sits at x + (k + 1/2) / N - 1/2, between the two depths
// around it; the ends keep the end depths. z holds width depths, wide N x width.
void InterpolateWideDepth(const float* z, int32_t width, int n, float* wide);

// Marks the pixels whose N points are drawn as one: every point links the same point
// of the pixels one whole-pixel separation away, as at N = 1. That is so within
// reachPx pixels of a step, where the separation jumps by more than a pixel from one
// pixel to the next. There a pixel whose points link apart is a blend of chains that
// its partners do not repeat, and a point a fraction of a pixel past a near edge is
// hidden where its pixel is seen. Marks whole[x * n + k] for every k; returns whether
// any pixel is marked.
bool MarkWholePixels(const float* z, int32_t width, int n, const LinkReach* wholeOfLevel,
                     int32_t reachPx, uint8_t* whole);

}  // namespace molvex::stereo
