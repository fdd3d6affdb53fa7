#pragma once
// Averaged colours of an oversampled frame back to palette indices, for the outputs
// that hold one palette (a GIF, the window): each colour takes its nearest entry,
// without dithering, so that a frame's repeats still match. Safe to use from several
// threads at once.

#include <atomic>
#include <cstdint>
#include <memory>

#include "image/image.h"

namespace molvex::animate {

class NearestColour {
  public:
    explicit NearestColour(const image::Palette& palette);
    uint8_t IndexOf(image::Rgb8 colour) const;
    image::Image<uint8_t> Indices(const image::RgbImage& picture) const;

  private:
    image::Palette palette_;
    // Each 24-bit colour's nearest entry plus one, found when first asked for (0: not
    // yet): an oversampled frame holds few distinct averages, so few are ever looked
    // for, and a table makes every later look-up one load.
    std::unique_ptr<std::atomic<uint16_t>[]> found_;
};

}  // namespace molvex::animate
