#pragma once
// Finding where a stereogram repeats. Rows of a stereogram resemble themselves one
// separation further on, so the mean colour difference between pixels d apart dips
// at the separations the picture uses; the clearest dip gives the repeat, around which
// the picture is matched.

#include <cstdint>
#include <span>
#include <vector>

#include "image/image.h"
#include "stereo/colour_planes.h"
#include "stereo/decoder.h"
#include "stereo/separation_matching.h"

namespace molvex::stereo {

// Searched when the options do not bound the separation.
inline constexpr int32_t kDefaultLowestSeparation = 16;

// The separations a picture of this width may hold under the options: the smallest
// given or the default, up to the largest given or half the width. Throws DecodeError
// for a picture narrower than twice the smallest.
SeparationSpan AllowedSpan(int32_t width, const DecodeOptions& options);

// The mean colour difference between pixels d apart, for each d of the span in order,
// over a sample of rows spread down the picture.
std::vector<double> RowSelfSimilarity(const ColourPlanes& planes, SeparationSpan span, int threads);

// The separations where the difference dips below its surroundings, the first strong
// dip first and the others by their strength; empty when the curve has no dip.
std::vector<int32_t> RepeatCandidates(std::span<const double> difference, SeparationSpan span);

// Rows spread down the picture, one each, for a quick look at its separations.
std::vector<RowBand> SampleBands(int32_t height);

}  // namespace molvex::stereo
