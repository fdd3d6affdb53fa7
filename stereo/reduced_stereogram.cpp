#include "stereo/reduced_stereogram.h"

#include <stdexcept>

namespace molvex::stereo {

namespace {

// A picture of one stripe is held whole in any case (image::ColourReduction), and
// one of two would be held in the two bands made: from three stripes on, making it
// twice saves memory.
constexpr int64_t kStripesMadeTwice = 3;

bool MadeTwice(const DepthRows& depth, int64_t stripePixels) {
    const int64_t pixels = int64_t{depth.Width()} * depth.Height();
    return depth.Rewindable() && pixels >= kStripesMadeTwice * stripePixels;
}

}  // namespace

int ReducedStereogram::Readings(const DepthRows& depth, int64_t stripePixels) {
    return MadeTwice(depth, stripePixels) ? 2 : 1;
}

ReducedStereogram::ReducedStereogram(DepthRows& depth, PatternView pattern,
                                     const SynthesisSettings& settings, const std::string& name,
                                     int64_t stripePixels)
    : width_(depth.Width()), height_(depth.Height()) {
    if (settings.oversample <= 1)
        throw std::invalid_argument("a reduced stereogram at oversample 1");
    if (MadeTwice(depth, stripePixels)) {
        stripes_.emplace(depth, pattern, settings);
        bands_.emplace(*stripes_, settings.threads);
        reduction_.emplace(*bands_, name, stripePixels);
    } else {
        whole_ = SynthesizeConstrained(depth, pattern, settings);
        reduction_.emplace(whole_.colour.View(), name, stripePixels);
    }
}

}  // namespace molvex::stereo
