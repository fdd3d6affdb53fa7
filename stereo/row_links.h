#pragma once
// The pieces of a row's constraints: which points both eyes see, and the joining of
// linked pixels into chains.
//
// Which points an eye sees, in the picture's own coordinates. A point at x with
// separation s is drawn at u = x - s/2 for one eye and at v = x + s/2 for the other.
// With the eyes fixed in front of the picture these are perspective projections,
// which keep straight lines straight, so in the plane of (x, s) a line of sight of
// the first eye is the straight line of one u: it climbs two units of s per pixel
// and reaches the eye towards smaller x, where the nearer points lie (smaller s
// when the eyes look past the picture). The surface between samples is the profile
// that joins neighbouring samples, steps included. The line from point x meets that
// profile exactly when some sample x' < x lies beyond it, on the eye's side:
// x' - s'/2 > x - s/2, for the profile must cross the line between that sample and
// x, and without such a sample all of it lies behind the line. So
//   x is hidden from the first eye  when  u(x) < max over x' < x of u(x'),
//   x is hidden from the second eye when  v(x) > min over x' > x of v(x'),
// two running extremes, one from each end of the row. Behind a step from z = 0 to
// z = 1 at R = 128 and mu = 1/3 the shadow is (s(0) - s(1)) / 2 = 12.8 px.
//
// For crossed eyes nearer points have the greater s, and the same reasoning holds
// with the signs of s/2 swapped: the tables give drawnAt = -s/2. The test is made
// on the drawn positions rather than on the link's whole pixels: measured on the
// quality benchmark, whole pixels hide a point on every slope where two points
// round to one pixel, and smooth surfaces decode worse for it.
//
// The row builder keeps each extreme as a running value, in one pass from each end
// of the row, relative to the point at hand so that its float stays as small as a
// separation.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace molvex::stereo {

// A step in depth, for the continued colouring: separation jumping by more than
// this many points from one point to the next, which is the same share of a pixel
// per pixel at every N. Steep smooth slopes, such as a sphere near its rim, jump by
// a few points and stay one surface (sphere 0.9917 to 0.9932 within 1 px on the
// quality benchmark, nothing lost elsewhere; 8 breaks real steps apart too late).
constexpr int32_t kStepLimit = 4;

// Whether two separations or levels differ by more than limit: abs(a - b) > limit,
// in two instructions instead of five (both are far too small to overflow).
constexpr bool DifferBy(int32_t a, int32_t b, int32_t limit) {
    return static_cast<uint32_t>(a - b + limit) > static_cast<uint32_t>(2 * limit);
}

// Where the separation grows by more than half a pixel a pixel, two pixels running,
// as on a sphere turning away from the eye just inside its rim: the one eye's
// images of the points there lie more than 1.25 px apart, the other's less than
// 0.75 px, so which left partner a pixel between two right partners repeats is
// told by where its line of sight meets the surface, not by the points beside it.
// drawnAt(x) is point x's reach's drawnAt.
template <typename DrawnAt>
bool RisesSteeply(const DrawnAt& drawnAt, int32_t x, int32_t unit) {
    const auto separation = [&](int32_t at) { return 2.0 * std::abs(drawnAt(at)); };
    return x >= 2 * unit && separation(x) - separation(x - unit) > 0.5 * unit &&
           separation(x - unit) - separation(x - 2 * unit) > 0.5 * unit;
}

// The separation at which pixel at, between the right images of points x - 1 and x,
// repeats the left image of the surface it shows: the point between the two, found
// along the segment that joins them, whose right image falls on the pixel's centre.
// Whole pixels of N points are worked a pixel at a time, as at N = 1.
template <typename DrawnAt>
int32_t SpanBetween(const DrawnAt& drawnAt, int32_t x, int32_t at, int32_t unit) {
    const double before = std::abs(drawnAt(x - unit)) / unit;
    const double after = std::abs(drawnAt(x)) / unit;
    const double px = static_cast<double>(x / unit), pat = static_cast<double>(at / unit);
    const double rightBefore = px - 0.5 + before, rightAfter = px + 0.5 + after;
    const double share =
        std::clamp((pat + 0.5 - rightBefore) / (rightAfter - rightBefore), 0.0, 1.0);
    const double leftBefore = px - 0.5 - before, leftAfter = px + 0.5 - after;
    return unit *
           static_cast<int32_t>(pat - std::floor(leftBefore + (leftAfter - leftBefore) * share));
}

// Joins the chains of left and right (left < right). Each pixel points to a later
// member of its chain, same[x] > x, or to itself at the chain's last member, so that
// the chains stay trees whose roots are their rightmost members.
// The positions are in std::ptrdiff_t, as the loops index with: converting one to
// look it up cost every link two instructions.
inline void JoinChains(int32_t* same, std::ptrdiff_t left, std::ptrdiff_t right) {
    for (;;) {
        const std::ptrdiff_t next = same[left];
        if (next == left) {
            same[left] = static_cast<int32_t>(right);
            return;
        }
        if (next == right) return;
        if (next < right) {
            left = next;
        } else {
            // left already belongs with next, so joining right and next is enough.
            left = right;
            right = next;
        }
    }
}

}  // namespace molvex::stereo
