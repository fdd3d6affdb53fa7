#pragma once
// The two pixels a point links, looked up by its depth. Depths are quantised to 16
// bits, so a 16-bit depth map reaches the separation with every bit it has, and the
// division of the viewing model is paid once per level rather than once per pixel.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "stereo/viewing_model.h"

namespace molvex::stereo {

// Offsets from a point to the pixels its two lines of sight meet: x - left and
// x + right, with left + right the separation rounded to a whole pixel. drawnAt is
// where the point is drawn for each eye, x - drawnAt and x + drawnAt: s/2 for eyes
// that look past the picture, -s/2 for crossed eyes, whose left eye sees the right
// image.
struct LinkReach {
    int32_t left = 0;
    int32_t right = 0;
    float drawnAt = 0;
};

// The two offsets of a reach alone: what the links read for every point. A table of
// them by level fills 512 KB, which stays in a core's cache beside a row's arrays
// where one of whole reaches (768 KB, or 1 MB with drawnAt in double) was read
// from further out at every point, a fifth of the links' time on a 4096-wide
// picture.
struct LinkPair {
    int32_t left = 0;
    int32_t right = 0;
};
static_assert(sizeof(LinkPair) == 8);

// The pixels of a point at separation s: the left one is the pixel under the left
// eye's line of sight, x + 1/2 - s/2, and the right one lies round(s) further on, so
// every link spans the separation to the nearest pixel and a flat surface links at
// one fixed distance.
LinkReach ReachOf(double separation);

class SeparationTable {
  public:
    static constexpr int kLevels = 65536;

    // scale multiplies the model's separations: N for a row built N times wider.
    // For crossed eyes the far plane takes the near separation and the near plane
    // the far one, so that nearer points have partners further apart.
    SeparationTable(const ViewingModel& model, int scale, bool crossEyed = false);

    // NaN counts as the far plane, so no depth can reach outside the table. Written
    // as a maximum and a minimum, which a loop of levels takes several at a time.
    static int Level(float z) {
        const float clamped = std::min(std::max(0.0f, z), 1.0f);
        return static_cast<int>(clamped * (kLevels - 1) + 0.5f);
    }
    LinkReach Reach(float z) const { return reach_[static_cast<size_t>(Level(z))]; }
    // The reaches by level, for loops that would otherwise fetch the table's address
    // again after every store they make.
    const LinkReach* Levels() const { return reach_.data(); }
    const LinkPair* Pairs() const { return pairs_.data(); }
    // The same for a point drawn with its pixel: the separation rounded to whole
    // pixels, then scaled, so that all N points of a pixel link as the pixel does
    // at N = 1. At scale 1, the reaches themselves.
    const LinkReach* WholeLevels() const { return scale_ == 1 ? reach_.data() : whole_.data(); }

    // Bounds over every level: no point reaches further than these to its left or
    // right, and none links pixels closer together than the least span.
    int32_t MostLeft() const { return mostLeft_; }
    int32_t MostRight() const { return mostRight_; }
    int32_t LeastSpan() const { return leastSpan_; }
    // A point hides another from an eye only where the two are drawn more than a
    // point apart in drawnAt (see row_links.h), and so only near two neighbouring
    // points whose levels differ by HidingGap() or more; the point hidden lies less
    // than HidingReach() points from the one that hides it.
    int32_t HidingGap() const { return hidingGap_; }
    int32_t HidingReach() const { return hidingReach_; }

    const ViewingModel& Model() const { return model_; }
    int Scale() const { return scale_; }
    bool CrossEyed() const { return crossEyed_; }

  private:
    void FindBounds();

    ViewingModel model_;
    int scale_;
    bool crossEyed_;
    int32_t mostLeft_ = 0;
    int32_t mostRight_ = 0;
    int32_t leastSpan_ = 0;
    int32_t hidingGap_ = 1;
    int32_t hidingReach_ = 0;
    std::vector<LinkReach> reach_;
    std::vector<LinkPair> pairs_;
    std::vector<LinkReach> whole_;
};

// The table for model and scale, shared with the last caller that asked for the
// same: an animation's frames pay for it once.
std::shared_ptr<const SeparationTable> SharedSeparationTable(const ViewingModel& model, int scale,
                                                             bool crossEyed = false);

}  // namespace molvex::stereo
