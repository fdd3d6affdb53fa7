#pragma once
// The 8-bit indexed framebuffer and the drawing primitives on it. Primitives are
// free functions on a SurfaceView; they clip to the view's clip rectangle, so an
// off-screen point is simply not drawn.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace molvex {

struct ColorIndex {
    uint8_t value = 0;
    constexpr ColorIndex() = default;
    constexpr explicit ColorIndex(int v) : value(static_cast<uint8_t>(v & 0xFF)) {}
    friend constexpr bool operator==(ColorIndex, ColorIndex) = default;
};

struct ClipRect {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
};

// A 256-colour screen: width x height palette indices and a 6-bit palette.
class Framebuffer {
  public:
    Framebuffer() = default;
    Framebuffer(int width, int height) { Resize(width, height); }
    // A fresh screen of colour 0. New storage comes zeroed from the system, so pages a
    // run never draws on (most of them in a batch hide) are never touched; a screen of
    // the same size as before is cleared in place, its pages already at hand.
    void Resize(int width, int height) {
        const size_t count = static_cast<size_t>(width) * height;
        if (pixels_ && count == static_cast<size_t>(width_) * height_) {
            std::memset(pixels_.get(), 0, count);
        } else {
            pixels_.reset(static_cast<uint8_t*>(std::calloc(count, 1)));
            if (!pixels_ && count > 0) throw std::bad_alloc();
        }
        width_ = width;
        height_ = height;
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    uint8_t* Pixels() { return pixels_.get(); }
    const uint8_t* Pixels() const { return pixels_.get(); }
    uint8_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    std::array<Rgb6, 256>& Palette() { return palette_; }
    const std::array<Rgb6, 256>& Palette() const { return palette_; }

  private:
    int width_ = 0, height_ = 0;
    struct FreeStorage {
        void operator()(uint8_t* pixels) const { std::free(pixels); }
    };
    std::unique_ptr<uint8_t[], FreeStorage> pixels_;
    std::array<Rgb6, 256> palette_{};
};

struct SurfaceView {
    uint8_t* pixels = nullptr;
    int pitch = 0;  // bytes per row
    ClipRect clip;

    static SurfaceView Of(Framebuffer& fb) {
        return SurfaceView{fb.Pixels(), fb.Width(),
                           ClipRect{0, 0, fb.Width() - 1, fb.Height() - 1}};
    }
    bool Contains(int x, int y) const {
        return x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
    }
};

void DrawPixel(SurfaceView view, int x, int y, ColorIndex colour);
// Filled rectangle, both corners included, corners in any order.
void FillRect(SurfaceView view, int x1, int y1, int x2, int y2, ColorIndex colour);
void DrawLine(SurfaceView view, int x1, int y1, int x2, int y2, ColorIndex colour, int thickness);
void DrawRectangle(SurfaceView view, int x1, int y1, int x2, int y2, ColorIndex colour,
                   int thickness);
// Outline of an ellipse with radii rx, ry (a circle passes the aspect-corrected ry).
void DrawEllipse(SurfaceView view, int cx, int cy, int rx, int ry, ColorIndex colour,
                 int thickness);
void FillEllipseArea(SurfaceView view, int cx, int cy, int rx, int ry, ColorIndex colour);
// A filled wedge from startDeg to endDeg (counter-clockwise from +x), outlined.
void DrawPieSlice(SurfaceView view, int cx, int cy, int startDeg, int endDeg, int rx, int ry,
                  ColorIndex fill, ColorIndex outline, int thickness);
// Text in the 8x8 font, each font pixel drawn size x size, top-left at (x, y).
void DrawText8x8(SurfaceView view, int x, int y, std::string_view text, int size,
                 ColorIndex colour);

}  // namespace molvex
