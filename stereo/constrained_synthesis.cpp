#include "stereo/constrained_synthesis.h"

#include "stereo/constrained_stripes.h"

namespace molvex::stereo {

Stereogram SynthesizeConstrained(DepthRows& depth, PatternView pattern,
                                 const SynthesisSettings& settings) {
    const int32_t width = depth.Width();
    const int32_t height = depth.Height();
    Stereogram result;
    ConstrainedStripes stripes(depth, pattern, settings);
    // Every row is built in full by the workers, which then also take the first
    // touch of the pages, instead of one thread clearing them all beforehand.
    if (settings.oversample == 1 && pattern.indexed) {
        result.indexed.indices = image::Image<uint8_t>(width, height, image::Unfilled{});
        result.indexed.palette = pattern.indexed->palette;
        result.indexed.resolution = pattern.indexed->resolution;
        stripes.MakeIndices(0, height, result.indexed.indices.Row(0));
    } else {
        result.colour = image::RgbImage(width, height, image::Unfilled{});
        stripes.Make(0, height, result.colour.Row(0));
    }
    result.stats = stripes.Stats();
    return result;
}

}  // namespace molvex::stereo
