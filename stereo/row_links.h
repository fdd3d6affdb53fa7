#pragma once
// The pieces of a row's constraints: which points both eyes see, and the joining of
// linked pixels into chains.

#include <cstdint>

namespace molvex::stereo {

// A line of sight from a point at depth z rises by Slope(z) per pixel towards
// either eye: 2 (2 - mu z) / (mu E), with E the eyes' separation in pixels.
struct SightLines {
    float depthOfField = 0;   // mu, above 0
    float eyeSeparation = 0;  // E, px

    float Slope(float z) const {
        return 2 * (2 - depthOfField * z) / (depthOfField * eyeSeparation);
    }
    // The shallowest any line of sight rises: that of a point on the near plane.
    float LeastSlope() const { return Slope(1); }
};

// How far any depth to the right of x stands above the shallowest line of sight from
// x: bound[x] = max over t >= 1 of z[x + t] - t * LeastSlope. The caller keeps the
// same sum from the left as a running value while it walks the row. A point whose
// depth reaches both bounds is seen by both eyes without looking further. Returns
// the row's greatest depth.
float RightSightBounds(const float* z, int32_t count, const SightLines& sight, float* bound);

// The greatest depth of each block of kBlockPoints points, the last block short.
inline constexpr int32_t kBlockShift = 3;
inline constexpr int32_t kBlockPoints = 1 << kBlockShift;
void BlockTops(const float* z, int32_t count, float* tops);

// The exact test for one eye: no depth between the point and that eye's line of
// sight rises above the line. side is -1 for the left eye, whose line runs over the
// pixels left of x, and +1 for the right. The line stops at the row's end and where
// it passes rowTop; blocks whose top lies under the line are passed whole.
bool SeenByEye(const float* z, const float* blockTops, int32_t count, int32_t x, int side,
               const SightLines& sight, float rowTop);

// Joins the chains of left and right (left < right). Each pixel points to a later
// member of its chain, same[x] > x, or to itself at the chain's last member, so that
// the chains stay trees whose roots are their rightmost members.
inline void JoinChains(int32_t* same, int32_t left, int32_t right) {
    for (;;) {
        const int32_t next = same[left];
        if (next == left) {
            same[left] = right;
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
