#pragma once
// The symmetric constraint method: each point of the surface that both eyes see
// links the two pixels one separation apart, centred on it; linked pixels share one
// colour, chosen from the pattern by the coherence rule. Hidden-surface removal
// keeps a link only where nothing nearer stands between the point and either eye.
// Oversampling builds the row N times wider and averages each N colours.
// A pattern of more colours than a palette holds is drawn in its own full colours.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "image/image.h"
#include "stereo/chain_colours.h"
#include "stereo/depth_rows.h"
#include "stereo/separation_table.h"
#include "stereo/steps_across_rows.h"
#include "stereo/viewing_model.h"

namespace molvex::stereo {

// Which pattern pixel a chain of linked pixels shows. Every member of a chain must
// show the same colour; the choice only decides which member keeps its own.
enum class Coherence {
    // The colour that most members would show on their own: a chain that crosses a
    // shape keeps the pattern on its longer stretch of background, so when the shape
    // moves between frames, only the shorter stretch changes. Decided by a majority
    // vote merged up the chain (a colour shown by more than half the members always
    // wins; without one, the vote's survivor does).
    kSteady,
    // The leftmost member's own pixel: every row starts from the same pattern
    // positions, as link-and-copy from the left edge does.
    kFixed,
    // For still pictures: the leftmost member's colour, where a leftmost member
    // repeats the pixel one separation (its own) to its left, so that pixels no
    // link reaches, and those only one eye sees, continue the surface they lie on
    // rather than showing the pattern's own column. The first repeat of each row
    // shows the pattern.
    kContinued,
};

// The pattern a stereogram is drawn from, not owned: palette indices, or full colour
// for a pattern of more colours than a palette holds, whose stereogram is then in
// full colour at every oversample.
struct PatternView {
    PatternView(const image::IndexedImage& indexedPattern) : indexed(&indexedPattern) {}
    PatternView(const image::RgbImage& colourPattern) : colours(&colourPattern) {}
    int32_t Width() const { return indexed ? indexed->indices.Width() : colours->Width(); }
    int32_t Height() const { return indexed ? indexed->indices.Height() : colours->Height(); }
    bool Empty() const { return Width() == 0 || Height() == 0; }

    const image::IndexedImage* indexed = nullptr;
    const image::RgbImage* colours = nullptr;
};

struct SynthesisSettings {
    ViewingModel model;
    int oversample = 1;  // 1, 2, 4 or 8
    int threads = 0;     // 0: every core
    Coherence coherence = Coherence::kContinued;
    // For crossed eyes: nearer points get partners further apart (the far plane
    // repeats at the near separation, the near plane at the far one).
    bool crossEyed = false;
};

struct SynthesisStats {
    int64_t pixels = 0;
    // The surface is looked at in points of the built row, N to a pixel when
    // oversampled; hiddenFromOneEye / points is the share only one eye sees.
    int64_t points = 0;
    int64_t hiddenFromOneEye = 0;  // points of the surface only one eye sees
};

// One row at a time, with its own scratch of O(width x N): one per thread. The
// pattern must outlive the builder. Copies share the separation table. Settings out
// of range (oversample not 1, 2, 4 or 8, a far separation below 1 px, a depth of
// field outside 0..1, an empty pattern) throw std::invalid_argument.
class ConstrainedRowBuilder {
  public:
    ConstrainedRowBuilder(int32_t width, const SynthesisSettings& settings, PatternView pattern);
    // Row y from width depths: palette indices (oversample 1 and a palette pattern
    // only; otherwise std::invalid_argument) or colours (any oversample).
    void Build(int32_t y, const float* z, uint8_t* indices);
    // When oversampled, rowsAround rows of depths above and below row y may be given
    // too, at z - k x width and z + k x width (k = 1..rowsAround; at the picture's
    // edges its first or last row again). Row y built right after row y - 1 is taken
    // to be of the same picture, and the steps between the rows both see are kept.
    void Build(int32_t y, const float* z, image::Rgb8* colours, int32_t rowsAround = 0);
    const SynthesisStats& Stats() const;

  private:
    // Each point's own pattern pixel and one that repeats nothing along the row, and
    // the chains' colours: palette indices, or packed full colours (0xBBGGRR).
    template <typename Colour>
    struct ChainRows {
        std::vector<Colour> own;
        std::vector<Colour> elsewhere;
        std::vector<Colour> colour;
        std::vector<ChainVote<Colour>> vote;
    };

    // The wider row's chain colours into colour (N x width).
    template <typename Colour>
    void BuildChains(int32_t y, const float* z, int32_t rowsAround, ChainRows<Colour>& rows,
                     Colour* colour);
    // The links of a row into same_, and what each pixel shows for the colouring;
    // both give the number of points only one eye sees.
    template <bool kContinued>
    int64_t LinkWholePixels(const float* z, const float* depthRow);
    template <bool kContinued>
    int64_t LinkSinglePoints(const float* z);
    template <typename Colour>
    void OwnPatternRow(int32_t y, ChainRows<Colour>& rows);

    int32_t width_;
    int oversample_;
    Coherence coherence_;
    PatternView pattern_;
    int32_t farSeparationPx_;
    std::shared_ptr<const SeparationTable> separations_;
    std::vector<float> wideDepth_;
    std::vector<uint8_t> whole_;  // points of the pixels drawn as one, when oversampled
    StepsAcrossRows stepsAcross_;
    std::vector<LinkReach> reach_;     // each point's, looked up once
    std::vector<int32_t> level_;       // each point's depth level, for single points
    std::vector<uint8_t> hiddenFrom_;  // the eyes that cannot see each single point
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> hidingStretches_;
    std::vector<uint8_t> hiddenFromRight_;
    std::vector<int32_t> span_;
    std::vector<int32_t> ownSpan_;
    std::vector<int32_t> shown_;
    std::vector<int32_t> steps_;
    std::vector<int32_t> same_;
    ChainRows<uint8_t> indexed_;   // for a palette pattern
    ChainRows<uint32_t> colours_;  // for a full-colour one
    std::array<uint64_t, 256> packedPalette_{};
    SynthesisStats stats_;
};

// The whole picture. Oversample 1 and a palette pattern give indices in the
// pattern's palette, else 24-bit colour. The result is the same for every thread count. Depth rows
// are read in order, a few at a time, by whichever thread is free; besides the output, memory is
// O(width x N x threads).
struct Stereogram {
    image::IndexedImage indexed;  // set when oversample is 1 and the pattern a palette one
    image::RgbImage colour;       // set otherwise
    SynthesisStats stats;
};

Stereogram SynthesizeConstrained(DepthRows& depth, PatternView pattern,
                                 const SynthesisSettings& settings);

}  // namespace molvex::stereo
