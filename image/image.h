#pragma once
// The toolkit's in-memory pictures: small value types for colours and palettes, and
// planes of pixels with their width, height and stride. Rows run top row first.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/colour.h"
#include "image/unfilled_allocator.h"

namespace molvex::image {

// The colours both halves of the program share.
using ::molvex::Palette;
using ::molvex::Rgb8;

// Pixels per metre, 0 when unknown.
struct Resolution {
    int32_t x = 0, y = 0;
    friend bool operator==(const Resolution&, const Resolution&) = default;
};

// A read-only window on rows of pixels; stride counts pixels, not bytes.
template <typename Pixel>
struct ImageView {
    const Pixel* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    ptrdiff_t stride = 0;

    const Pixel* Row(int32_t y) const { return pixels + y * stride; }
    const Pixel& At(int32_t x, int32_t y) const { return Row(y)[x]; }
};

// Asks for a picture whose pixels the caller writes, every one, before reading any.
struct Unfilled {};

// A picture that owns its pixels, rows packed (stride == width).
template <typename Pixel>
class Image {
  public:
    using PixelVector = std::vector<Pixel, UnfilledAllocator<Pixel>>;

    Image() = default;
    Image(int32_t width, int32_t height, Pixel fill = Pixel{})
        : width_(width), height_(height), pixels_(Area(width, height), fill) {
        assert(width >= 0 && height >= 0);
    }
    // Pixels without a constructor of their own are left unwritten.
    Image(int32_t width, int32_t height, Unfilled)
        : width_(width), height_(height), pixels_(Area(width, height)) {
        assert(width >= 0 && height >= 0);
    }

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Empty() const { return pixels_.empty(); }

    Pixel* Row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const Pixel* Row(int32_t y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
    Pixel& At(int32_t x, int32_t y) { return Row(y)[x]; }
    const Pixel& At(int32_t x, int32_t y) const { return Row(y)[x]; }

    PixelVector& Pixels() { return pixels_; }
    const PixelVector& Pixels() const { return pixels_; }
    ImageView<Pixel> View() const { return {pixels_.data(), width_, height_, width_}; }

    friend bool operator==(const Image&, const Image&) = default;

  private:
    static size_t Area(int32_t width, int32_t height) {
        return static_cast<size_t>(width) * static_cast<size_t>(height);
    }

    int32_t width_ = 0;
    int32_t height_ = 0;
    PixelVector pixels_;
};

using GreyImage = Image<uint8_t>;
using Grey16Image = Image<uint16_t>;
using RgbImage = Image<Rgb8>;

// Palette indices with their colours.
struct IndexedImage {
    Image<uint8_t> indices;
    Palette palette;
    Resolution resolution;
    friend bool operator==(const IndexedImage&, const IndexedImage&) = default;
};

}  // namespace molvex::image
