#include <algorithm>
#include <cassert>
#include <numeric>

#include "stereo/chain_colours.h"
#include "stereo/constrained_synthesis.h"
#include "stereo/row_links.h"

namespace molvex::stereo {
namespace {

// The margin by which a depth must clear its sight bound to skip the exact test:
// the bound gathers a rounding error of a few float steps per pixel.
constexpr float kBoundMargin = 1e-5f;

}  // namespace

ConstrainedRowBuilder::ConstrainedRowBuilder(int32_t width, const SynthesisSettings& settings,
                                             const image::IndexedImage& pattern)
    : width_(width),
      oversample_(settings.oversample),
      coherence_(settings.coherence),
      depthOfField_(static_cast<float>(settings.model.depthOfField)),
      eyeSeparation_(static_cast<float>(2 * settings.model.farSeparation * settings.oversample)),
      pattern_(&pattern),
      separations_(std::make_shared<SeparationTable>(settings.model, settings.oversample)) {
    assert(width > 0 && oversample_ >= 1);
    assert(pattern.indices.Width() > 0 && pattern.indices.Height() > 0);
    const auto wide = static_cast<size_t>(width) * static_cast<size_t>(oversample_);
    patternColumn_.resize(wide);
    const int32_t patternWidth = pattern.indices.Width();
    int32_t column = 0;
    for (size_t x = 0; x < wide; x += static_cast<size_t>(oversample_)) {
        std::fill_n(patternColumn_.begin() + static_cast<ptrdiff_t>(x), oversample_, column);
        if (++column == patternWidth) column = 0;
    }
    if (oversample_ > 1) wideDepth_.resize(wide);
    sightBound_.resize(wide);
    same_.resize(wide);
    own_.resize(wide);
    chainColour_.resize(wide);
    chainVote_.resize(wide);
}

const SynthesisStats& ConstrainedRowBuilder::Stats() const {
    return stats_;
}

// Point i of the wider row sits at (i + 1/2) / N - 1/2 in pixels of the depth row,
// between the two depths around it; the ends keep the end depths.
const float* ConstrainedRowBuilder::WideDepth(const float* z) {
    if (oversample_ == 1) return z;
    const int n = oversample_;
    const int32_t wide = width_ * n;
    for (int32_t i = 0; i < wide; ++i) {
        const float at = (static_cast<float>(i) + 0.5f) / static_cast<float>(n) - 0.5f;
        if (at <= 0) {
            wideDepth_[static_cast<size_t>(i)] = z[0];
        } else if (at >= static_cast<float>(width_ - 1)) {
            wideDepth_[static_cast<size_t>(i)] = z[width_ - 1];
        } else {
            const auto x = static_cast<int32_t>(at);
            const float share = at - static_cast<float>(x);
            wideDepth_[static_cast<size_t>(i)] = z[x] + share * (z[x + 1] - z[x]);
        }
    }
    return wideDepth_.data();
}

const uint8_t* ConstrainedRowBuilder::BuildIndices(int32_t y, const float* depthRow) {
    const int32_t wide = width_ * oversample_;
    const float* z = WideDepth(depthRow);
    int32_t* same = same_.data();
    std::iota(same_.begin(), same_.end(), 0);

    const bool everySightClear = depthOfField_ <= 0;
    const SightLines sight{depthOfField_, eyeSeparation_};
    float rowTop = 0;
    if (!everySightClear) rowTop = SightBounds(z, wide, sight, sightBound_.data());
    const float* bound = sightBound_.data();
    const SeparationTable& separations = *separations_;
    int64_t hidden = 0;
    for (int32_t x = 0; x < wide; ++x) {
        const LinkReach reach = separations.Reach(z[x]);
        const int32_t left = x - reach.left;
        const int32_t right = x + reach.right;
        if (left < 0 || right >= wide || left == right) continue;
        if (!everySightClear && bound[x] + kBoundMargin > z[x] &&
            !SeenByBothEyes(z, wide, x, sight, rowTop)) {
            ++hidden;
            continue;
        }
        JoinChains(same, left, right);
    }

    const image::Image<uint8_t>& indices = pattern_->indices;
    const uint8_t* patternRow = indices.Row(y % indices.Height());
    for (int32_t x = 0; x < wide; ++x)
        own_[static_cast<size_t>(x)] = patternRow[patternColumn_[static_cast<size_t>(x)]];
    ColourChains(same, own_.data(), wide, coherence_, chainVote_.data(), chainColour_.data());

    stats_.pixels += width_;
    stats_.points += wide;
    stats_.hiddenFromOneEye += hidden;
    return chainColour_.data();
}

void ConstrainedRowBuilder::Build(int32_t y, const float* z, uint8_t* indices) {
    assert(oversample_ == 1);
    const uint8_t* colour = BuildIndices(y, z);
    std::copy_n(colour, width_, indices);
}

void ConstrainedRowBuilder::Build(int32_t y, const float* z, image::Rgb8* colours) {
    const uint8_t* colour = BuildIndices(y, z);
    const image::Palette& palette = pattern_->palette;
    const int n = oversample_;
    for (int32_t x = 0; x < width_; ++x) {
        int r = 0, g = 0, b = 0;
        for (int k = 0; k < n; ++k) {
            const image::Rgb8 c = palette.colours[colour[x * n + k]];
            r += c.r;
            g += c.g;
            b += c.b;
        }
        colours[x] = {static_cast<uint8_t>((r + n / 2) / n), static_cast<uint8_t>((g + n / 2) / n),
                      static_cast<uint8_t>((b + n / 2) / n)};
    }
}

}  // namespace molvex::stereo
