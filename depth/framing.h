#pragma once
// How a drawing (x right, y up, in its own units) is laid into a picture: centred,
// as large as fits inside a margin.

#include <cstdint>

namespace molvex::depth {

// The margin left free on every side, as a share of the picture's smaller side: a
// shape that touches the edge would give a stereogram no far plane to start from.
inline constexpr double kMarginShare = 0.05;

// Drawing point (u, v) lands at pixel (originX + scale u, originY - scale v), pixels
// counted from the picture's top left corner.
struct Placement {
    double scale = 1;
    double originX = 0, originY = 0;
};

struct Box {
    double left = 0, bottom = 0, right = 0, top = 0;
    double Width() const { return right - left; }
    double Height() const { return top - bottom; }
};

// The box centred in the picture at the largest scale that keeps it inside the
// margin; a box with no width or height is fitted by its other side, and a point is
// put at the centre at scale 1.
Placement FitCentred(const Box& box, int32_t width, int32_t height);

}  // namespace molvex::depth
