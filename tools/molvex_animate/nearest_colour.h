#pragma once
// Averaged colours of an oversampled frame back to palette indices, for the outputs
// that hold one palette (a GIF, the window): each colour takes its nearest entry,
// without dithering, so that a frame's repeats still match.

#include <cstdint>
#include <vector>

#include "image/image.h"

namespace molvex::animate {

class NearestColour {
  public:
    explicit NearestColour(const image::Palette& palette);
    uint8_t IndexOf(image::Rgb8 colour) const;
    image::Image<uint8_t> Indices(const image::RgbImage& picture) const;

  private:
    image::Palette palette_;
    // Colours are looked up by their top 5 bits a channel; the entry is the palette
    // colour nearest that cell's centre.
    std::vector<uint8_t> cells_;
};

}  // namespace molvex::animate
