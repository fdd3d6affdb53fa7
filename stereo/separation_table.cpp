#include "stereo/separation_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// A span of N points that ends half a pixel past a whole separation makes every
// pixel an even blend of two chains, which match their partners equally well one
// pixel nearer and one further: where the pattern's texture is smooth a reader
// finds neither and may settle a pixel and a half off. A span that ends within a
// quarter of a pixel of the half moves to the quarter or three quarters nearer its
// separation instead, so that each pixel is mostly one chain (quality benchmark,
// pixels off by more than 1 px at --oversample=4: ramp 26 to 0, sub-pixel relief 36
// to 0, sphere 2520 to 2493, with molvex-decode still reading the relief within
// 0.5 px everywhere; at 8 with dots:16, ramp 34 to 0 and the relief 15 to 0). At
// N = 2 the half is the only fraction there is, and moving it would leave nothing
// between whole pixels.
int32_t SpanOffHalfPixel(int32_t span, int scale, double separation) {
    if (scale < 4) return span;
    const int32_t phase = span % scale, half = scale / 2, quarter = scale / 4;
    if (std::abs(phase - half) >= quarter) return span;
    const int32_t halfway = span - phase + half;
    return separation < halfway ? halfway - quarter : halfway + quarter;
}

}  // namespace

LinkReach ReachOf(double separation) {
    const int32_t left = Ceiling(separation / 2 - 0.5);
    const int32_t span = Floor(separation + 0.5);
    return {left, span - left, static_cast<float>(separation / 2)};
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
        reach.right =
            SpanOffHalfPixel(reach.left + reach.right, scale, scale * separation) - reach.left;
        if (crossEyed) reach.drawnAt = -reach.drawnAt;
        pairs_[static_cast<size_t>(level)] = {reach.left, reach.right};
        if (scale == 1) continue;
        const LinkReach one = ReachOf(separation);
        whole_.push_back({one.left * scale, one.right * scale, reach.drawnAt});
    }
    FindBounds();
}

// Two levels less than HidingGap() apart are drawn at most a point apart: no two
// neighbouring levels are drawn further apart than the largest step between them,
// so (gap - 1) such steps stay within a point. The bound holds whether or not
// rounding keeps drawnAt in the order of the levels, and it costs one pass.
void SeparationTable::FindBounds() {
    // In locals: stores to the members could alias the table.
    int32_t mostLeft = 0, mostRight = 0, leastSpan = reach_[0].left + reach_[0].right;
    double least = reach_[0].drawnAt, most = least, largestStep = 0, last = least;
    for (const LinkReach& reach : reach_) {
        const double drawnAt = reach.drawnAt;
        mostLeft = std::max(mostLeft, reach.left);
        mostRight = std::max(mostRight, reach.right);
        leastSpan = std::min(leastSpan, reach.left + reach.right);
        least = std::min(least, drawnAt);
        most = std::max(most, drawnAt);
        largestStep = std::max(largestStep, std::abs(drawnAt - last));
        last = drawnAt;
    }
    mostLeft_ = mostLeft;
    mostRight_ = mostRight;
    leastSpan_ = leastSpan;
    hidingReach_ = Ceiling(most - least);
    hidingGap_ =
        largestStep * kLevels <= 1 ? kLevels : std::max(1, static_cast<int32_t>(1 / largestStep));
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
