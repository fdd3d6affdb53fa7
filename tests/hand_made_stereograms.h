#pragma once
// Stereograms built by hand for the decoder's tests, apart from the project's own
// synthesis: every pixel is the middle of a pair of partners one separation apart,
// tied to one colour, the colours drawn from random dots or a smooth texture. Also
// the depth maps they are made from, a picture with no repeat, and the comparison of
// a decoded depth picture with the depth map.

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "image/image.h"

namespace molvex::test {

using DepthMap = image::Image<float>;  // z: 0 far, 1 near; NaN where unknown

// Left to right from far to near, flat within margin of either side so that both
// ends lie where the picture can match.
DepthMap Ramp(int32_t width, int32_t height, int32_t margin);
// A half sphere of radius 0.45 x height in the middle, on the far plane.
DepthMap Sphere(int32_t width, int32_t height);
// Three nested plateaus, z 0, 0.5 and 1: the outer edge margin from the sides and a
// tenth of the height from top and bottom, the inner one 40 px further in.
DepthMap Steps(int32_t width, int32_t height, int32_t margin);

using Colouring = std::function<image::Rgb8(int32_t x, int32_t y, std::mt19937& random)>;
image::Rgb8 RandomDot(int32_t x, int32_t y, std::mt19937& random);
// Soft colourful waves with a little grain, like a photograph of a painted surface.
image::Rgb8 Texture(int32_t x, int32_t y, std::mt19937& random);

// Every pixel x is the middle of a pair x - s/2, x - s/2 + s of one colour, s the
// separation of its depth: far at z = 0, near at z = 1, rounded to a whole pixel.
image::RgbImage HandMadeStereogram(const DepthMap& depth, double far, double near,
                                   const Colouring& colouring, uint32_t seed = 7);
// The same with several surfaces seen through one another, each pair tied for every
// layer that has a depth (not NaN) at the pixel: a thin shape in front of a wall that
// both eyes see around it.
image::RgbImage HandMadeStereogram(const std::vector<DepthMap>& layers, double far, double near,
                                   const Colouring& colouring, uint32_t seed = 7);

// Each run of `scale` pixels of a row averaged into one.
image::RgbImage Narrowed(const image::RgbImage& wide, int32_t scale);

// Value noise: random colours on a coarse grid, smoothly blended, in three octaves;
// it resembles a photograph in having no repeat anywhere.
image::RgbImage SmoothNoise(int32_t width, int32_t height, uint32_t seed);

struct Agreement {
    double slope = 0;       // depth per grey level of the straight-line fit
    double closeShare = 0;  // pixels within 5% of the depth range of the fit
};

// Fits depth = a + b grey over the pixels of known depth at least margin from either
// side, then counts the pixels the fit puts within 5% of the depth range (0..1).
Agreement CompareDepth(const image::GreyImage& grey, const DepthMap& depth, int32_t margin);

}  // namespace molvex::test
