#include "stereo/reduced_stereogram.h"

#include <stdexcept>

namespace molvex::stereo {

namespace {

// Over a stripe, the picture is held whole in any case (image::ColourReduction).
bool MadeTwice(const DepthRows& depth) {
    const int64_t pixels = int64_t{depth.Width()} * depth.Height();
    return depth.Rewindable() && pixels >= 2 * image::ColourReduction::kStripePixels;
}

}  // namespace

int ReducedStereogram::Readings(const DepthRows& depth) {
    return MadeTwice(depth) ? 2 : 1;
}

ReducedStereogram::ReducedStereogram(DepthRows& depth, const image::IndexedImage& pattern,
                                     const SynthesisSettings& settings, const std::string& name)
    : width_(depth.Width()), height_(depth.Height()) {
    if (settings.oversample <= 1)
        throw std::invalid_argument("a reduced stereogram at oversample 1");
    if (MadeTwice(depth)) {
        stripes_.emplace(depth, pattern, settings);
        bands_.emplace(*stripes_, settings.threads);
        reduction_.emplace(*bands_, name);
    } else {
        whole_ = SynthesizeConstrained(depth, pattern, settings);
        reduction_.emplace(whole_.colour.View(), name);
    }
}

}  // namespace molvex::stereo
