// The turning torus, found along each pixel's line of sight by sphere tracing: the
// torus's distance function is exact, so every step is safe and the depth comes out
// continuous to well below a thousandth.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "stereo/scenes.h"

namespace molvex::stereo {

namespace {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(double s, Vec3 v) {
    return {s * v.x, s * v.y, s * v.z};
}
double Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Turning v by angle about the unit axis (Rodrigues).
Vec3 Turned(Vec3 v, Vec3 axis, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return c * v + s * Cross(axis, v) + (Dot(axis, v) * (1 - c)) * axis;
}

// Tilted out of the picture plane as well as across it, so the turn shows the ring
// edge on, at a slant and face on again rather than just flipping.
Vec3 TurnAxis() {
    const Vec3 axis{0.8, 0.5, 0.33};
    return (1 / std::sqrt(Dot(axis, axis))) * axis;
}

// Distance from p to the torus lying in the xy plane of its own frame.
double TorusDistance(Vec3 p) {
    const double ring = std::sqrt(p.x * p.x + p.y * p.y) - kTorusRing;
    return std::sqrt(ring * ring + p.z * p.z) - kTorusTube;
}

constexpr double kHitDistance = 1e-6;
constexpr int kMaxSteps = 200;

// Neighbouring lines of sight are traced side by side: each step's square roots wait
// on the step before, so several independent sights keep the processor busy.
constexpr int kLanes = 8;

struct Ray {
    Vec3 start;
    double z = 0, far = 0;
    bool live = false;
};

// The turn of one frame; every row is drawn from it alone.
struct TorusView {
    int32_t width = 0, height = 0;
    double unit = 1;
    Vec3 across, up, sight;
};

TorusView TorusAt(int32_t width, int32_t height, double phase) {
    // The torus's own frame is the world turned back by the frame's angle.
    const double angle = -2 * std::numbers::pi * phase;
    const Vec3 axis = TurnAxis();
    return {width,
            height,
            std::max(1, std::min(width, height)) / 2.0,
            Turned({1, 0, 0}, axis, angle),
            Turned({0, 1, 0}, axis, angle),
            Turned({0, 0, 1}, axis, angle)};
}

void DrawTorusRow(const TorusView& view, int32_t row, float* out) {
    const int32_t width = view.width;
    const double bound = kTorusRing + kTorusTube;
    const Vec3 sight = view.sight;
    std::fill_n(out, width, 0.0f);
    const double y = (view.height / 2.0 - (row + 0.5)) / view.unit;
    for (int32_t column = 0; column < width; column += kLanes) {
        Ray rays[kLanes];
        int live = 0;
        for (int lane = 0; lane < kLanes && column + lane < width; ++lane) {
            const double x = (column + lane + 0.5 - width / 2.0) / view.unit;
            const double reach2 = bound * bound - x * x - y * y;
            if (reach2 <= 0) continue;
            Ray& ray = rays[lane];
            ray.start = x * view.across + y * view.up;
            // From where the line of sight enters both the bounding sphere and the
            // slab the tube fills, towards the far side.
            const double reach = std::sqrt(reach2);
            ray.z = reach;
            ray.far = -reach;
            if (std::abs(sight.z) > 1e-9) {
                const double a = (kTorusTube - ray.start.z) / sight.z;
                const double b = (-kTorusTube - ray.start.z) / sight.z;
                ray.z = std::min(ray.z, std::max(a, b));
                ray.far = std::max(ray.far, std::min(a, b));
            }
            ray.live = ray.z >= ray.far;
            live += ray.live;
        }
        for (int step = 0; step < kMaxSteps && live > 0; ++step) {
            for (int lane = 0; lane < kLanes; ++lane) {
                Ray& ray = rays[lane];
                if (!ray.live) continue;
                const double distance = TorusDistance(ray.start + ray.z * sight);
                if (distance < kHitDistance) {
                    out[column + lane] = static_cast<float>(0.5 + 0.5 * ray.z / bound);
                    ray.live = false;
                } else {
                    ray.z -= distance;
                    ray.live = ray.z >= ray.far;
                }
                live -= !ray.live;
            }
        }
    }
}

}  // namespace

DepthStripes TorusStripes(int32_t width, int32_t height, double phase) {
    const TorusView view = TorusAt(width, height, phase);
    return RowByRowStripes(width, height, kSceneStripeRows,
                           [view](int32_t row, float* depth) { DrawTorusRow(view, row, depth); });
}

image::Image<float> DrawTorus(int32_t width, int32_t height, double phase, int threads) {
    return DrawWhole(TorusStripes(width, height, phase), threads);
}

}  // namespace molvex::stereo
