#pragma once
// A picture read row by row as 8-bit depths, the way the hide engine takes them
// (see DepthsOfRow), with the samples of the row last read kept for callers that
// look at them too.

#include <cstdint>
#include <vector>

#include "image/picture_reader.h"

namespace molvex::image {

class DepthRowReader {
  public:
    explicit DepthRowReader(PictureReader& reader);

    const PictureInfo& Info() const { return reader_.Info(); }
    // The next row's width depths.
    void Read(uint8_t* depths);
    // The row last read: red, green and blue of 16 bits a pixel, and the palette
    // indices of an indexed picture.
    const std::vector<uint16_t>& Samples() const { return rgb_; }
    const std::vector<uint8_t>& Indices() const { return indices_; }

  private:
    PictureReader& reader_;
    std::vector<uint16_t> rgb_;
    std::vector<uint8_t> indices_;
};

}  // namespace molvex::image
