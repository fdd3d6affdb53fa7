#pragma once
// A colour picture as 256 colours at most: its own colours when it has no more,
// else a palette chosen by libimagequant, every pixel mapped to its nearest entry
// (no dithering, so the pattern's edges still meet where it repeats).
//
// libimagequant reads the picture row by row through a callback, never as a copy,
// and rows are mapped a stripe at a time, so that besides the picture itself the
// reduction holds a bounded working set: a stripe of 22 to 45 million indices (less
// for a smaller picture) and libimagequant's histogram, whatever the picture's size. The indices
// can be handed on row by row to a writer without ever holding them all.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/image.h"

namespace molvex::image {

class ColourReduction {
  public:
    // The least pixels a stripe of rows holds (see the source for why).
    static constexpr int64_t kStripePixels = 22369622;

    // Chooses the palette of picture, which must outlive the reduction; name is for
    // the ImageError thrown when libimagequant fails. Stripes smaller than the
    // default are for tests.
    ColourReduction(ImageView<Rgb8> picture, std::string name,
                    int64_t stripePixels = kStripePixels);
    ~ColourReduction();
    ColourReduction(const ColourReduction&) = delete;
    ColourReduction& operator=(const ColourReduction&) = delete;

    // Its own colours numbered in the order they first appear from the top row down,
    // or libimagequant's.
    const Palette& Colours() const { return palette_; }
    // The width indices of row y; rows may be asked for in any order, and cost least
    // in order, up or down.
    void MapRow(int32_t y, uint8_t* indices);

  private:
    struct Quantizer;
    void MapStripe(int32_t first);

    ImageView<Rgb8> picture_;
    std::string name_;
    Palette palette_;
    std::unique_ptr<Quantizer> quantizer_;  // none when the picture's own colours do
    int32_t stripes_ = 1;
    int32_t stripeRows_ = 1;
    int32_t stripeFirst_ = -1;  // the stripe mapped last, in stripe_
    std::vector<uint8_t> stripe_;
};

// The indices and palette of the whole picture (its resolution is left unknown).
IndexedImage ReduceColours(ImageView<Rgb8> picture, const std::string& name);

}  // namespace molvex::image
