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
//
// A picture made on demand (ColourRows) is not held either: it is made twice, once
// for the palette and once for the indices, a stripe of colours at a time, and gets
// the very palette and indices it would get held whole.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/colour_rows.h"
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
    // The same from rows made on demand, which must outlive the reduction: a picture
    // of one stripe is made once and held; a larger one is made once for its palette
    // and then a stripe at a time as its rows are mapped, from the top again whenever
    // a row above the stripe last mapped is asked for.
    ColourReduction(ColourRows& rows, std::string name, int64_t stripePixels = kStripePixels);
    ~ColourReduction();
    ColourReduction(const ColourReduction&) = delete;
    ColourReduction& operator=(const ColourReduction&) = delete;

    // Its own colours numbered in the order they first appear from the top row down,
    // or libimagequant's.
    const Palette& Colours() const { return palette_; }
    // The width indices of row y; rows may be asked for in any order, and cost least
    // in order, up or down (made on demand: down, every row above a stripe being
    // made again to go back to it).
    void MapRow(int32_t y, uint8_t* indices);

    struct Quantizer;
    struct StreamedRows;

  private:
    void SetStripes(int32_t width, int32_t height, int64_t stripePixels);
    int32_t StripeHeight(int32_t first) const;
    void ChooseHeldPalette();
    // Makes the stripe from first (made_ holds it in stripeColours_), the stripes
    // above it made again first when the rows were made past it.
    void MakeStripe(int32_t first);
    void MapStripe(int32_t first);

    ImageView<Rgb8> picture_;  // none when made on demand
    ColourRows* made_ = nullptr;
    int32_t width_ = 0, height_ = 0;
    ImageView<Rgb8> stripeColours_;
    int32_t madeRows_ = 0;  // made since the rows last began at the top
    std::string name_;
    Palette palette_;
    std::unique_ptr<Quantizer> quantizer_;  // no result when the picture's own colours do
    int32_t stripes_ = 1;
    int32_t stripeRows_ = 1;
    int32_t stripeFirst_ = -1;   // the stripe mapped last, in stripe_
    int32_t coloursFirst_ = -1;  // the stripe in stripeColours_
    std::vector<uint8_t> stripe_;
};

// The indices and palette of the whole picture (its resolution is left unknown).
IndexedImage ReduceColours(ImageView<Rgb8> picture, const std::string& name);
// Whether the picture's own colours fit in a palette.
bool HoldsAtMost256Colours(ImageView<Rgb8> picture);

}  // namespace molvex::image
