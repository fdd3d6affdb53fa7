#pragma once
// Averaged colours of an oversampled frame back to palette indices, for the outputs
// that hold one palette (a GIF, the window): each colour takes its nearest entry,
// without dithering, so that a frame's repeats still match. Safe to use from several
// threads at once.

#include <atomic>
#include <cstdint>
#include <memory>

#include "image/image.h"

namespace molvex::image {

class NearestColour {
  public:
    // Looks among the palette's first count entries (the first alone when count is 0).
    explicit NearestColour(const Palette& palette);
    // The entry at the least squared distance in red, green and blue; the first of
    // them when several are.
    uint8_t IndexOf(Rgb8 colour) const;
    // Every pixel's IndexOf.
    Image<uint8_t> Indices(const RgbImage& picture) const;

  private:
    Palette palette_;
    // Each 24-bit colour's nearest entry plus one, found when first asked for (0: not
    // yet): an oversampled frame holds few distinct averages, so few are ever looked
    // for, and a table makes every later look-up one load.
    std::unique_ptr<std::atomic<uint16_t>[]> found_;
};

}  // namespace molvex::image
