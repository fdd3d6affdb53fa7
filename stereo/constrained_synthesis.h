#pragma once
// The symmetric constraint method: each point of the surface that both eyes see
// links the two pixels one separation apart, centred on it; linked pixels share one
// colour and every other pixel shows the pattern's own pixel. Hidden-surface removal
// keeps a link only where nothing nearer stands between the point and either eye.
// Oversampling builds the row N times wider and averages each N colours.

#include <cstdint>
#include <vector>

#include "image/image.h"
#include "stereo/depth_rows.h"
#include "stereo/viewing_model.h"

namespace molvex::stereo {

struct SynthesisSettings {
    ViewingModel model;
    int oversample = 1;  // 1, 2, 4 or 8
    int threads = 0;     // 0: every core
};

struct SynthesisStats {
    int64_t pixels = 0;
    int64_t hiddenFromOneEye = 0;  // points of the surface only one eye sees
};

// One row at a time, with its own scratch of O(width x N): one per thread.
class ConstrainedRowBuilder {
  public:
    ConstrainedRowBuilder(int32_t width, const SynthesisSettings& settings,
                          const image::IndexedImage& pattern);
    // Row y from width depths: palette indices (oversample 1 only) or colours.
    void Build(int32_t y, const float* z, uint8_t* indices);
    void Build(int32_t y, const float* z, image::Rgb8* colours);
    const SynthesisStats& Stats() const;
};

// The whole picture. Oversample 1 gives indices in the pattern's palette, above 1
// 24-bit colour. The result is the same for every thread count.
struct Stereogram {
    image::IndexedImage indexed;  // set when oversample is 1
    image::RgbImage colour;       // set when oversample is above 1
    SynthesisStats stats;
};

Stereogram SynthesizeConstrained(DepthRows& depth, const image::IndexedImage& pattern,
                                 const SynthesisSettings& settings);

}  // namespace molvex::stereo
