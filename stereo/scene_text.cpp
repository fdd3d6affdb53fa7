// The scrolling message. The font's pixels are blended with a smooth step between
// neighbouring pixel centres, so the strokes come out rounded and the depth has no
// steps at any scale; a second smooth step turns that blend into the relief.

#include <algorithm>
#include <cmath>

#include "base/font8x8.h"
#include "stereo/parallel_rows.h"
#include "stereo/scenes.h"

namespace molvex::stereo {

namespace {

constexpr int kGlyphSize = 8;

double SmoothStep(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// The message's font pixels as one long strip, 1 where a glyph is inked.
class InkStrip {
  public:
    explicit InkStrip(const std::string& text) : text_(text) {}
    int Columns() const { return static_cast<int>(text_.size()) * kGlyphSize; }
    double At(int column, int row) const {
        if (column < 0 || column >= Columns() || row < 0 || row >= kGlyphSize) return 0;
        const Glyph8x8& glyph = GlyphFor(static_cast<unsigned char>(text_[column / kGlyphSize]));
        return (glyph[row] >> (7 - column % kGlyphSize)) & 1;
    }

  private:
    const std::string& text_;
};

// The ink at font coordinates (u, v), blended between the four nearest pixel
// centres: 1 on an inked centre, 0 far from any.
double InkAt(const InkStrip& strip, double u, double v) {
    const double fu = u - 0.5, fv = v - 0.5;
    const int column = static_cast<int>(std::floor(fu)), row = static_cast<int>(std::floor(fv));
    const double wu = SmoothStep(fu - column), wv = SmoothStep(fv - row);
    const double top = strip.At(column, row) * (1 - wu) + strip.At(column + 1, row) * wu;
    const double below = strip.At(column, row + 1) * (1 - wu) + strip.At(column + 1, row + 1) * wu;
    return top * (1 - wv) + below * wv;
}

// Half-inked points stand at half height; the step's ends keep the outline sharp
// enough to read and soft enough to have no cliff.
constexpr double kInkLow = 0.2, kInkHigh = 0.8;

}  // namespace

image::Image<float> DrawScrollingText(int32_t width, int32_t height, const std::string& text,
                                      double phase, int threads) {
    image::Image<float> depth(width, height, 0.0f);
    const InkStrip strip(text);
    if (width == 0 || height == 0 || strip.Columns() == 0) return depth;
    const double pixel = kTextCell * height / kGlyphSize;  // picture pixels per font pixel
    const double textWidth = strip.Columns() * pixel;
    const double left = textWidth <= width ? (width - textWidth) / 2 : kTextMargin * width;
    const double top = (height - kGlyphSize * pixel) / 2;
    // A gap of at least two font pixels keeps the blends at the strip's two ends apart.
    const double period = textWidth + std::max<double>(width, 2 * pixel);
    const double shift = phase * period;
    ForEachRow(height, threads, [&](int32_t row, int) {
        const double v = (row + 0.5 - top) / pixel;
        if (v < -1 || v > kGlyphSize + 1) return;
        float* out = depth.Row(row);
        for (int32_t column = 0; column < width; ++column) {
            // Wrapped into [-pixel, period - pixel): the blend into the first column
            // starts a font pixel before the strip.
            double along = std::fmod(column + 0.5 - left + shift + pixel, period);
            if (along < 0) along += period;
            const double u = along / pixel - 1;
            const double ink = InkAt(strip, u, v);
            if (ink <= kInkLow) continue;
            out[column] = static_cast<float>(kTextRelief *
                                             SmoothStep((ink - kInkLow) / (kInkHigh - kInkLow)));
        }
    });
    return depth;
}

}  // namespace molvex::stereo
