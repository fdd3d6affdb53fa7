#pragma once
// The menu's recolouring keys for an animation, or any program that shows frames: a
// random palette of a degree (0..8), a colour-map file (M), or the pattern's own
// palette (O), worked out by the same palette computations as the menu's, so that a
// seed gives the colours it gives there.

#include <cstdint>
#include <string>

#include "base/random_source.h"
#include "image/image.h"

namespace molvex::stereo {

class Recolouring {
  public:
    // Starts from the pattern's palette; colourMap is the file M reads, and seed starts
    // the random palettes' draws.
    Recolouring(const image::Palette& pattern, std::string colourMap, uint32_t seed);

    // The key's effect: '0'..'8', 'M' or 'O', in either case; other keys change
    // nothing. Returns false when the colour map cannot be opened (the colours stay
    // as they were) or holds something that is no number (its entries before that
    // are taken).
    bool Recolour(int key);
    // All 256 colours as the display shows them.
    const image::Palette& Shown() const { return shown_; }
    // The shown colours, as many as the pattern has.
    image::Palette Colours() const;

  private:
    image::Palette pattern_;
    std::string colourMap_;
    RandomSource random_;
    image::Palette shown_;
};

// True when the colour map file can be opened: it must exist before any work starts.
bool ColourMapReadable(const std::string& path);

}  // namespace molvex::stereo
