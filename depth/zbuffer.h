#pragma once
// The z-buffer: triangles drawn into a picture, each pixel keeping the nearest key
// that covers its centre. The triangles can be sorted once into bands of rows, so
// that a picture is drawn a band at a time, each band alone and in any order.

#include <cstdint>
#include <limits>
#include <vector>

#include "depth/camera.h"
#include "depth/framing.h"
#include "image/image.h"

namespace molvex::depth {

// What a pixel no triangle covers holds.
inline constexpr float kNothingSeen = -std::numeric_limits<float>::infinity();

// corners[3 i .. 3 i + 2] is triangle i, placed on the picture. A pixel whose centre
// lies inside a triangle or on its edge takes the key interpolated there, when that is
// larger than what it holds; either winding counts, and triangles without area draw
// nothing.
image::Image<float> RasteriseNearest(const std::vector<ViewedCorner>& corners,
                                     const Placement& placement, int32_t width, int32_t height);

// The same triangles, each listed in every band of bandRows rows it may cover.
class TriangleBands {
  public:
    TriangleBands(const std::vector<ViewedCorner>& corners, const Placement& placement,
                  int32_t width, int32_t height, int32_t bandRows);
    int32_t BandRows() const { return bandRows_; }
    // The keys of band's rows (bandRows, fewer in the last band), width each, one row
    // after the other, exactly as RasteriseNearest has them.
    void Rasterise(int32_t band, float* keys) const;

    struct Triangle {
        double ax, ay, akey, bx, by, bkey, cx, cy, ckey;
        double area;  // twice the area, positive: the corners run one way round
        int32_t firstX, lastX, firstY, lastY;
    };

  private:
    int32_t width_, height_, bandRows_;
    std::vector<Triangle> triangles_;
    std::vector<uint32_t> bandStarts_;  // band k's triangles are listed from bandStarts_[k]
    std::vector<uint32_t> listed_;      // triangle numbers, band after band, in order
};

}  // namespace molvex::depth
