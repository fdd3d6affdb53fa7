/*
 * Draws triangles into rows of per-pixel keys, the largest key winning at each pixel. Both ways in
 * set a triangle up through Placed, which moves it to picture coordinates, makes its area positive
 * and bounds its pixels, and both fill rows through DrawRows, so a band equals the same rows of
 * the whole picture. RasteriseNearest draws each triangle as soon as it is placed. TriangleBands
 * lists the placed triangles by band when built, and Rasterise later draws one band's list into
 * the caller's buffer.
 */
#include "depth/zbuffer.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace molvex::depth {

namespace {

using Triangle = TriangleBands::Triangle;

// Twice the signed area of (a, b, p): positive when p lies left of a to b, with y down.
double Edge(double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// A pixel number from 0 to count - 1, for coordinates of any size.
int32_t PixelWithin(double coordinate, int32_t count) {
    // The negated comparison sends NaN to 0 too; capping before the cast keeps the value within
    // int32_t.
    if (!(coordinate > 0)) return 0;
    return static_cast<int32_t>(std::min<double>(coordinate, count - 1));
}

// The triangle set up for drawing, or nothing when it has no area or covers no
// pixel's centre of the picture.
std::optional<Triangle> Placed(const ViewedCorner& p, const ViewedCorner& q, const ViewedCorner& r,
                               const Placement& placement, int32_t width, int32_t height) {
    const auto x = [&](const ViewedCorner& c) { return placement.originX + placement.scale * c.x; };
    const auto y = [&](const ViewedCorner& c) { return placement.originY - placement.scale * c.y; };
    Triangle t{x(p), y(p), p.key, x(q), y(q), q.key, x(r), y(r), r.key, 0, 0, 0, 0, 0};
    t.area = Edge(t.ax, t.ay, t.bx, t.by, t.cx, t.cy);
    if (!(std::abs(t.area) > 0)) return std::nullopt;
    // Swapping b and c with their keys reverses the winding but not the shape, so DrawRows can
    // take a negative weight as outside.
    if (t.area < 0) {
        std::swap(t.bx, t.cx);
        std::swap(t.by, t.cy);
        std::swap(t.bkey, t.ckey);
        t.area = -t.area;
    }
    const double left = std::min({t.ax, t.bx, t.cx}), right = std::max({t.ax, t.bx, t.cx});
    const double top = std::min({t.ay, t.by, t.cy}), bottom = std::max({t.ay, t.by, t.cy});
    // Pixels whose centres x + 0.5 can fall inside the triangle.
    t.firstX = PixelWithin(std::ceil(left - 0.5), width);
    // With left 2.6 and right 3.4 the first column is ceil(2.1) = 3 and the last floor(2.9) = 2:
    // no centre lies between, and the range is empty.
    t.lastX = PixelWithin(std::floor(right - 0.5), width);
    t.firstY = PixelWithin(std::ceil(top - 0.5), height);
    t.lastY = PixelWithin(std::floor(bottom - 0.5), height);
    // A triangle wholly left of or above the picture clamps to column or row 0 and looks one pixel
    // wide or high, so right and bottom are also tested unclamped.
    if (t.firstX > t.lastX || t.firstY > t.lastY || right < 0.5 || bottom < 0.5)
        return std::nullopt;
    return t;
}

// Rows from..to of the triangle into keys, whose first row is row keysFirst.
void DrawRows(const Triangle& t, int32_t from, int32_t to, float* keys, int32_t keysFirst,
              int32_t width) {
    for (int32_t y = std::max(from, t.firstY); y <= std::min(to, t.lastY); ++y) {
        const double py = y + 0.5;
        float* row = keys + static_cast<size_t>(y - keysFirst) * static_cast<size_t>(width);
        for (int32_t x = t.firstX; x <= t.lastX; ++x) {
            const double px = x + 0.5;
            // Each weight is twice the area of the part opposite its corner, and the three add up
            // to t.area: weights 1, 1 and 2 with keys 1, 2 and 4 give 11 / 4 = 2.75.
            const double wa = Edge(t.bx, t.by, t.cx, t.cy, px, py);
            const double wb = Edge(t.cx, t.cy, t.ax, t.ay, px, py);
            const double wc = Edge(t.ax, t.ay, t.bx, t.by, px, py);
            if (wa < 0 || wb < 0 || wc < 0) continue;
            const auto key = static_cast<float>((wa * t.akey + wb * t.bkey + wc * t.ckey) / t.area);
            row[x] = std::max(row[x], key);
        }
    }
}

}  // namespace

image::Image<float> RasteriseNearest(const std::vector<ViewedCorner>& corners,
                                     const Placement& placement, int32_t width, int32_t height) {
    image::Image<float> keys(width, height, kNothingSeen);
    // Placed needs both sizes to be at least 1, since PixelWithin caps at count - 1.
    if (keys.Empty()) return keys;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        const std::optional<Triangle> t =
            Placed(corners[i], corners[i + 1], corners[i + 2], placement, width, height);
        if (t) DrawRows(*t, 0, height - 1, keys.Row(0), 0, width);
    }
    return keys;
}

TriangleBands::TriangleBands(const std::vector<ViewedCorner>& corners, const Placement& placement,
                             int32_t width, int32_t height, int32_t bandRows)
    : width_(width), height_(height), bandRows_(std::max(bandRows, 1)) {
    const int32_t bands = height > 0 ? (height + bandRows_ - 1) / bandRows_ : 0;
    bandStarts_.assign(static_cast<size_t>(bands) + 1, 0);
    if (width <= 0 || bands == 0) return;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        const std::optional<Triangle> t =
            Placed(corners[i], corners[i + 1], corners[i + 2], placement, width, height);
        if (!t) continue;
        triangles_.push_back(*t);
        // Counted one place late, so that the running sum below makes starts of them: counts 2, 0
        // and 3 are held as 0, 2, 0, 3 and become 0, 2, 2, 5.
        for (int32_t band = t->firstY / bandRows_; band <= t->lastY / bandRows_; ++band)
            ++bandStarts_[static_cast<size_t>(band) + 1];
    }
    for (size_t band = 1; band < bandStarts_.size(); ++band)
        bandStarts_[band] += bandStarts_[band - 1];
    listed_.resize(bandStarts_.back());
    // The next free place in each band's list; a copy, because Rasterise needs the starts
    // unchanged.
    std::vector<uint32_t> filled(bandStarts_.begin(), bandStarts_.end() - 1);
    for (size_t i = 0; i < triangles_.size(); ++i) {
        const Triangle& t = triangles_[i];
        for (int32_t band = t.firstY / bandRows_; band <= t.lastY / bandRows_; ++band)
            listed_[filled[static_cast<size_t>(band)]++] = static_cast<uint32_t>(i);
    }
}

void TriangleBands::Rasterise(int32_t band, float* keys) const {
    const int32_t first = band * bandRows_;
    // The last band may be short: with 10 rows in bands of 4, band 2 runs from row 8 to row 9.
    const int32_t last = std::min(first + bandRows_, height_) - 1;
    std::fill_n(keys, static_cast<size_t>(last - first + 1) * static_cast<size_t>(width_),
                kNothingSeen);
    for (uint32_t k = bandStarts_[static_cast<size_t>(band)];
         k < bandStarts_[static_cast<size_t>(band) + 1]; ++k) {
        DrawRows(triangles_[listed_[k]], first, last, keys, first, width_);
    }
}

}  // namespace molvex::depth
