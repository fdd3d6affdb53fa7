#pragma once
// Turning matched separations into a depth picture: the far separation black, the near
// one white, straight in between. The two may come in either order: in wall-eyed
// pictures near points have the smaller separation, in cross-eyed ones the larger.

#include "image/image.h"

namespace molvex::stereo {

// Pixels without a match (NaN) are filled along their row, straight across from the
// match on their left to the one on their right. Such gaps lie where the surface turns
// steeply away (a sphere's rim) or behind the edge of a nearer surface, and nothing in
// the picture tells the two apart; a straight fill is close for the first and off by
// at most the step for the second. Rows without any match stay black.
// Rows are done on `threads` threads (0: every core).
image::GreyImage DepthFromSeparation(const image::Image<float>& separation, double farSeparation,
                                     double nearSeparation, int threads = 0);

// The same for rows 0..rows-1 of separation, written as rows firstRow.. of depth.
void WriteDepthRows(const image::Image<float>& separation, int32_t rows, double farSeparation,
                    double nearSeparation, int threads, image::GreyImage& depth, int32_t firstRow);

}  // namespace molvex::stereo
