#include "stereo/separation_table.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace molvex::stereo {

namespace {

// std::ceil and std::floor of values well within int32_t, exactly: without SSE4.1
// they are calls into the maths library, and a table of 65536 levels made twice per
// level on one thread before any row held up every hide by about half a millisecond.
int32_t Ceiling(double value) {
    const auto whole = static_cast<int32_t>(value);  // towards zero
    return whole < value ? whole + 1 : whole;
}

int32_t Floor(double value) {
    const auto whole = static_cast<int32_t>(value);
    return whole > value ? whole - 1 : whole;
}

}  // namespace

LinkReach ReachOf(double separation) {
    const int32_t left = Ceiling(separation / 2 - 0.5);
    const int32_t span = Floor(separation + 0.5);
    return {left, span - left, static_cast<double>(static_cast<float>(separation / 2))};
}

SeparationTable::SeparationTable(const ViewingModel& model, int scale, bool crossEyed)
    : model_(model),
      scale_(scale),
      crossEyed_(crossEyed),
      reach_(static_cast<size_t>(kLevels)),
      pairs_(static_cast<size_t>(kLevels)) {
    if (scale != 1) whole_.reserve(static_cast<size_t>(kLevels));
    for (int level = 0; level < kLevels; ++level) {
        const double z = static_cast<double>(level) / (kLevels - 1);
        LinkReach& reach = reach_[static_cast<size_t>(level)];
        const double separation = model.Separation(crossEyed ? 1 - z : z);
        reach = ReachOf(scale * separation);
        if (crossEyed) reach.drawnAt = -reach.drawnAt;
        pairs_[static_cast<size_t>(level)] = {reach.left, reach.right};
        mostLeft_ = std::max(mostLeft_, reach.left);
        mostRight_ = std::max(mostRight_, reach.right);
        leastSpan_ =
            level == 0 ? reach.left + reach.right : std::min(leastSpan_, reach.left + reach.right);
        if (scale == 1) continue;
        const LinkReach one = ReachOf(separation);
        whole_.push_back({one.left * scale, one.right * scale, reach.drawnAt});
    }
    FindHidingBounds();
}

// drawnAt falls as the level rises, for either way of viewing: nearer points are
// drawn closer together, or for crossed eyes further apart with the sign turned.
// Should rounding ever break that order, every pair of levels counts as one that
// may hide.
void SeparationTable::FindHidingBounds() {
    const auto drawnAt = [&](int level) { return reach_[static_cast<size_t>(level)].drawnAt; };
    for (int level = 1; level < kLevels; ++level)
        if (drawnAt(level) > drawnAt(level - 1)) {
            hidingGap_ = 1;
            hidingReach_ = std::numeric_limits<int32_t>::max() / 4;
            return;
        }
    hidingReach_ = Ceiling(drawnAt(0) - drawnAt(kLevels - 1));
    // For each level, the first level above it drawn more than a point nearer; the
    // least distance between the two is the gap.
    hidingGap_ = kLevels;
    int above = 0;
    for (int level = 0; level < kLevels; ++level) {
        while (above < kLevels && drawnAt(level) - drawnAt(above) <= 1) ++above;
        if (above == kLevels) break;
        hidingGap_ = std::min(hidingGap_, above - level);
    }
}

std::shared_ptr<const SeparationTable> SharedSeparationTable(const ViewingModel& model, int scale,
                                                             bool crossEyed) {
    static std::mutex lock;
    static std::shared_ptr<const SeparationTable> last;
    std::lock_guard<std::mutex> hold(lock);
    if (!last || last->Scale() != scale || last->CrossEyed() != crossEyed ||
        last->Model().farSeparation != model.farSeparation ||
        last->Model().depthOfField != model.depthOfField) {
        last = std::make_shared<const SeparationTable>(model, scale, crossEyed);
    }
    return last;
}

}  // namespace molvex::stereo
