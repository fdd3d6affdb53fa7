#pragma once
// A colour picture whose rows are made on demand, a band at a time from the top down,
// and may be made again from the top: for readers that go over a picture twice
// without ever holding it whole.

#include <cstdint>

#include "image/image.h"

namespace molvex::image {

class ColourRows {
  public:
    virtual ~ColourRows() = default;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // Rows [first, first + count), Width() colours each, one after another, held by
    // the source until the next call. first is the row after the last one made, or 0
    // to begin again.
    virtual const Rgb8* Make(int32_t first, int32_t count) = 0;
};

}  // namespace molvex::image
