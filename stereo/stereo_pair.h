#pragma once
// The ways a pair of views is put in front of the eyes.

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"
#include "stereo/stereo_views.h"

namespace molvex::stereo {

// Two pictures next to each other, first on the left, with no border between them:
// the left view first for parallel viewing, the right view first for crossed eyes.
// Throws std::invalid_argument when their sizes differ.
image::RgbImage SideBySide(const image::RgbImage& first, const image::RgbImage& second);

// The eye positions of a wiggle's frames, from the left eye to the right, evenly.
// frames is at least 2.
std::vector<ViewPoint> WiggleViewPoints(int frames);

// The order a wiggle shows its frames in, going back and forth without showing an
// end twice in a row: 0 1 2 1 for three; 0 1 for two.
std::vector<int> WiggleOrder(int frames);

// An animated GIF of the picture seen from frames eye positions from left to right
// and back, looping for ever, every frame shown for delayCentiseconds. One palette
// serves every frame. Throws image::ImageError naming path when it cannot be written.
void WriteWiggleGif(const std::string& path, const image::RgbImage& picture,
                    const image::Image<float>& depth, const ViewingModel& model, int frames,
                    int delayCentiseconds, int threads = 0);

}  // namespace molvex::stereo
