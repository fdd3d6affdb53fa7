#pragma once
// The menu's recolouring, borrowed from the program itself: a random palette of a
// degree, a colour-map file, or the pattern's own palette, given to the display as
// the menu's keys O, 0..8 and M give it. Here the display is whatever presenter is
// attached (the play window), or none, and the chosen colours are read back for a
// GIF's palette.

#include <cstdint>
#include <memory>
#include <string>

#include "image/image.h"
#include "platform/services.h"

namespace molvex::animate {

class PortPalette {
  public:
    // The program's graphics state is set up for the palette calls; the pattern's
    // palette is what O restores and colourMap what M reads.
    PortPalette(const image::Palette& pattern, std::string colourMap, uint32_t seed);
    ~PortPalette();
    PortPalette(const PortPalette&) = delete;
    PortPalette& operator=(const PortPalette&) = delete;

    // Where the colours go from now on (nullptr: nowhere but the table below).
    void Attach(SurfacePresenter* display);

    // The recolouring key's effect: '0'..'8', 'M' or 'O'. Returns false, with the
    // colours as they were up to the failure, when the colour map cannot be read.
    bool Recolour(int key);
    // The colours last given, as many as the pattern has.
    image::Palette Colours() const;

  private:
    class Display;
    image::Palette pattern_;
    std::unique_ptr<Display> display_;
};

// True when the colour map file can be opened: it must exist before any work starts.
bool ColourMapReadable(const std::string& path);

}  // namespace molvex::animate
