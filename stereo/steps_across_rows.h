#pragma once
// The steps in depth between neighbouring rows, column by column, for oversampled
// rows built with the rows around them.

#include <cstdint>
#include <vector>

#include "stereo/separation_table.h"

namespace molvex::stereo {

// Marks the pixels of row y whose column has a step, a separation that jumps by more
// than three quarters of a pixel from one row to the next, anywhere between the
// rowsAround rows above and below y (up to 16): a reader's window reaches across a
// horizontal edge, and where the rows on one side are whole pixels, which repeat
// exactly, and those on the other blends, the whole side wins the window and the
// blended rows next to the edge read at its separation. When y follows the row
// marked last, the steps between the rows both share are kept, so that each row's
// separations are looked up once rather than once for every row around it.
class StepsAcrossRows {
  public:
    // z holds row y's width depths, and those of row y + k at z + k x width for k =
    // -rowsAround..rowsAround; reachOfLevel gives separations in points, n of them
    // to a pixel. Sets whole[x * n + k] for every k of a marked pixel x and returns
    // whether any pixel of the row is marked, by this or before.
    bool Mark(int32_t y, const float* z, int32_t width, int32_t rowsAround, int n,
              const LinkPair* reachOfLevel, uint8_t* whole);

  private:
    // The steps between rows r and r + 1 for the 2 x rowsAround pairs around the row
    // marked last, one bit per pair, bit r mod (2 x rowsAround); and the spans of the
    // lowest row looked at.
    std::vector<uint32_t> steps_;
    std::vector<int32_t> lowestSpans_;
    int32_t lastY_ = 0;
    int32_t lastAround_ = 0;
    bool marked_ = false;
};

}  // namespace molvex::stereo
