#include "depth/zbuffer.h"

#include <algorithm>
#include <cmath>

namespace molvex::depth {

namespace {

struct Corner {
    double x, y, key;
};

// Twice the signed area of (a, b, p): positive when p lies left of a to b, with y down.
double Edge(const Corner& a, const Corner& b, double px, double py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// A pixel number from 0 to count - 1, for coordinates of any size.
int32_t PixelWithin(double coordinate, int32_t count) {
    if (!(coordinate > 0)) return 0;
    return static_cast<int32_t>(std::min<double>(coordinate, count - 1));
}

void DrawTriangle(Corner a, Corner b, Corner c, image::Image<float>& keys) {
    double area = Edge(a, b, c.x, c.y);
    if (!(std::abs(area) > 0)) return;
    if (area < 0) {
        std::swap(b, c);
        area = -area;
    }
    const double left = std::min({a.x, b.x, c.x}), right = std::max({a.x, b.x, c.x});
    const double top = std::min({a.y, b.y, c.y}), bottom = std::max({a.y, b.y, c.y});
    // Pixels whose centres x + 0.5 can fall inside the triangle.
    const int32_t firstX = PixelWithin(std::ceil(left - 0.5), keys.Width());
    const int32_t lastX = PixelWithin(std::floor(right - 0.5), keys.Width());
    const int32_t firstY = PixelWithin(std::ceil(top - 0.5), keys.Height());
    const int32_t lastY = PixelWithin(std::floor(bottom - 0.5), keys.Height());
    if (firstX > lastX || firstY > lastY || right < 0.5 || bottom < 0.5) return;
    for (int32_t y = firstY; y <= lastY; ++y) {
        const double py = y + 0.5;
        float* row = keys.Row(y);
        for (int32_t x = firstX; x <= lastX; ++x) {
            const double px = x + 0.5;
            const double wa = Edge(b, c, px, py), wb = Edge(c, a, px, py), wc = Edge(a, b, px, py);
            if (wa < 0 || wb < 0 || wc < 0) continue;
            const auto key = static_cast<float>((wa * a.key + wb * b.key + wc * c.key) / area);
            row[x] = std::max(row[x], key);
        }
    }
}

}  // namespace

image::Image<float> RasteriseNearest(const std::vector<ViewedCorner>& corners,
                                     const Placement& placement, int32_t width, int32_t height) {
    image::Image<float> keys(width, height, kNothingSeen);
    const auto place = [&](const ViewedCorner& corner) {
        return Corner{placement.originX + placement.scale * corner.x,
                      placement.originY - placement.scale * corner.y, corner.key};
    };
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        DrawTriangle(place(corners[i]), place(corners[i + 1]), place(corners[i + 2]), keys);
    }
    return keys;
}

}  // namespace molvex::depth
