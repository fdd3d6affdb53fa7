#pragma once
// The views two eyes get of a picture whose depth is known: each pixel moved sideways
// by its depth, nearer pixels in front of farther ones, and the background that a
// near edge uncovers filled from the far side. The far plane stays where it is; a
// point at depth z moves by its share of the disparity s(0) - s(z) of the viewing
// model, the same geometry as the stereograms', so a pair and a stereogram made with
// the same --repeat and --depth show the same relief.

#include "image/image.h"
#include "stereo/viewing_model.h"

namespace molvex::stereo {

// How far apart the two eyes' images of a point at depth z lie, measured against the
// far plane: 0 at z = 0, s(0) - s(1) at the nearest.
double Disparity(const ViewingModel& model, double z);

// Where the eye stands: -0.5 the left eye, +0.5 the right, 0 the picture itself, and
// anything between for the frames of a wiggle. Seen from the left, near points lie
// further right than the far plane behind them.
struct ViewPoint {
    double position = 0;
};

// The picture as seen from viewPoint. depth has the picture's size, 0 far, 1 near.
// Every pixel of the result is written; rows are made on threads threads (0: every
// core), with the same result for any count. Throws std::invalid_argument when the
// sizes differ.
image::RgbImage RenderView(const image::RgbImage& picture, const image::Image<float>& depth,
                           const ViewingModel& model, ViewPoint viewPoint, int threads = 0);

struct StereoViews {
    image::RgbImage left;
    image::RgbImage right;
};

// The left and the right eye's views.
StereoViews RenderStereoViews(const image::RgbImage& picture, const image::Image<float>& depth,
                              const ViewingModel& model, int threads = 0);

}  // namespace molvex::stereo
