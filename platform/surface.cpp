#include "platform/surface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "base/font8x8.h"

namespace molvex {

namespace {

// One row of pixels from x1 to x2 inclusive, clipped.
void FillSpan(SurfaceView view, int x1, int x2, int y, ColorIndex colour) {
    if (y < view.clip.top || y > view.clip.bottom) return;
    x1 = std::max(x1, view.clip.left);
    x2 = std::min(x2, view.clip.right);
    if (x1 > x2) return;
    std::memset(view.pixels + static_cast<std::ptrdiff_t>(y) * view.pitch + x1, colour.value,
                static_cast<size_t>(x2 - x1 + 1));
}

// Half the width of row dy of a filled ellipse: the largest x whose pixel centre lies
// within half a pixel of the true boundary, found exactly in integers so that a
// circle's extreme pixels sit at exactly the radius.
int HalfWidth(int rx, int ry, int dy) {
    if (ry == 0) return dy == 0 ? rx : -1;
    if (dy < -ry || dy > ry) return -1;
    const int64_t rx2 = static_cast<int64_t>(rx) * rx;
    const int64_t ry2 = static_cast<int64_t>(ry) * ry;
    const int64_t room = 4 * rx2 * (ry2 - static_cast<int64_t>(dy) * dy);
    auto fits = [&](int64_t x) { return (2 * x - 1) * (2 * x - 1) * ry2 <= room; };
    const double estimate = rx * std::sqrt(std::max(0.0, 1.0 - double(dy) * dy / double(ry2)));
    int64_t x = std::max<int64_t>(0, std::llround(estimate));
    while (fits(x + 1)) ++x;
    while (x > 0 && !fits(x)) --x;
    return static_cast<int>(x);
}

// The pixels of an ellipse's outline (thickness 1) or of the three-pixel band centred
// on it (thickness 3), row by row: calls span(y offset, x from, x to) for each run,
// right half and left half separately, so callers may filter by position.
template <typename SpanFn>
void ForEachOutlineSpan(int rx, int ry, int thickness, SpanFn span) {
    if (rx < 0 || ry < 0) return;
    if (thickness >= 3) {
        // The band between the ellipse one pixel larger and the one two pixels smaller:
        // the thin outline with one pixel on either side, without holes.
        const bool hollow = rx >= 2 && ry >= 2;
        for (int dy = -(ry + 1); dy <= ry + 1; ++dy) {
            const int outer = HalfWidth(rx + 1, ry + 1, dy);
            const int inner = hollow ? HalfWidth(rx - 2, ry - 2, dy) : -1;
            if (inner < 0) {
                span(dy, 0, outer);
                span(dy, -outer, -1);
            } else {
                span(dy, inner + 1, outer);
                span(dy, -outer, -inner - 1);
            }
        }
        return;
    }
    // Where the outline is steeper than 45 degrees it takes the nearest pixel of each
    // row, where it is flatter the nearest of each column; one row and one column
    // past the turn close the seam between the two.
    const double diagonal = std::hypot(rx, ry);
    if (diagonal == 0) {
        span(0, 0, 0);
        return;
    }
    auto point = [&](int dx, int dy) {
        for (int sx : {1, -1}) {
            for (int sy : {1, -1}) {
                if ((sx < 0 && dx == 0) || (sy < 0 && dy == 0)) continue;
                span(sy * dy, sx * dx, sx * dx);
            }
        }
    };
    const int lastRow = std::min(ry, static_cast<int>(double(ry) * ry / diagonal) + 1);
    for (int dy = 0; dy <= lastRow; ++dy) point(HalfWidth(rx, ry, dy), dy);
    const int lastColumn = std::min(rx, static_cast<int>(double(rx) * rx / diagonal) + 1);
    for (int dx = 0; dx <= lastColumn; ++dx) point(dx, HalfWidth(ry, rx, dx));
}

// Where a point lies on an ellipse, as the screen angle in degrees 0..360,
// counter-clockwise from +x with y pointing up. The radii make an aspect-corrected
// circle's angles those the eye sees.
double AngleOf(int dx, int dy, int rx, int ry) {
    double degrees = std::atan2(-static_cast<double>(dy) * rx, static_cast<double>(dx) * ry) *
                     180.0 / std::numbers::pi;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

bool WithinAngles(double angle, double start, double sweep) {
    double from = std::fmod(angle - start, 360.0);
    if (from < 0) from += 360.0;
    constexpr double kSlack = 1e-9;
    return from <= sweep + kSlack || from >= 360.0 - kSlack;
}

}  // namespace

void DrawPixel(SurfaceView view, int x, int y, ColorIndex colour) {
    if (!view.Contains(x, y)) return;
    view.pixels[static_cast<std::ptrdiff_t>(y) * view.pitch + x] = colour.value;
}

void FillRect(SurfaceView view, int x1, int y1, int x2, int y2, ColorIndex colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    y1 = std::max(y1, view.clip.top);
    y2 = std::min(y2, view.clip.bottom);
    for (int y = y1; y <= y2; ++y) FillSpan(view, x1, x2, y, colour);
}

void DrawLine(SurfaceView view, int x1, int y1, int x2, int y2, ColorIndex colour, int thickness) {
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int stepX = x1 < x2 ? 1 : -1, stepY = y1 < y2 ? 1 : -1;
    // A thick line is three thin ones side by side, offset across its run.
    const int half = thickness >= 3 ? 1 : 0;
    const bool mostlyLevel = dx >= dy;
    int x = x1, y = y1, error = dx - dy;
    while (true) {
        for (int offset = -half; offset <= half; ++offset) {
            if (mostlyLevel) {
                DrawPixel(view, x, y + offset, colour);
            } else {
                DrawPixel(view, x + offset, y, colour);
            }
        }
        if (x == x2 && y == y2) break;
        const int twice = 2 * error;
        if (twice > -dy) {
            error -= dy;
            x += stepX;
        }
        if (twice < dx) {
            error += dx;
            y += stepY;
        }
    }
}

void DrawRectangle(SurfaceView view, int x1, int y1, int x2, int y2, ColorIndex colour,
                   int thickness) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int half = thickness >= 3 ? 1 : 0;
    FillRect(view, x1 - half, y1 - half, x2 + half, y1 + half, colour);
    FillRect(view, x1 - half, y2 - half, x2 + half, y2 + half, colour);
    FillRect(view, x1 - half, y1 - half, x1 + half, y2 + half, colour);
    FillRect(view, x2 - half, y1 - half, x2 + half, y2 + half, colour);
}

void DrawEllipse(SurfaceView view, int cx, int cy, int rx, int ry, ColorIndex colour,
                 int thickness) {
    ForEachOutlineSpan(rx, ry, thickness, [&](int dy, int from, int to) {
        FillSpan(view, cx + from, cx + to, cy + dy, colour);
    });
}

void FillEllipseArea(SurfaceView view, int cx, int cy, int rx, int ry, ColorIndex colour) {
    if (rx < 0 || ry < 0) return;
    for (int dy = -ry; dy <= ry; ++dy) {
        const int half = HalfWidth(rx, ry, dy);
        FillSpan(view, cx - half, cx + half, cy + dy, colour);
    }
}

void DrawPieSlice(SurfaceView view, int cx, int cy, int startDeg, int endDeg, int rx, int ry,
                  ColorIndex fill, ColorIndex outline, int thickness) {
    if (rx < 0 || ry < 0) return;
    startDeg %= 360;
    if (startDeg < 0) startDeg += 360;
    endDeg %= 360;
    if (endDeg < 0) endDeg += 360;
    if (endDeg <= startDeg) endDeg += 360;
    const double start = startDeg, sweep = endDeg - startDeg;
    auto inside = [&](int dx, int dy) {
        if (dx == 0 && dy == 0) return true;
        // A flat ellipse has no angles to speak of; use the bare direction.
        if (rx == 0 || ry == 0) return WithinAngles(AngleOf(dx, dy, 1, 1), start, sweep);
        return WithinAngles(AngleOf(dx, dy, rx, ry), start, sweep);
    };

    for (int dy = -ry; dy <= ry; ++dy) {
        const int half = HalfWidth(rx, ry, dy);
        for (int dx = -half; dx <= half; ++dx) {
            if (inside(dx, dy)) DrawPixel(view, cx + dx, cy + dy, fill);
        }
    }
    ForEachOutlineSpan(rx, ry, thickness, [&](int dy, int from, int to) {
        for (int dx = from; dx <= to; ++dx) {
            if (inside(dx, dy)) DrawPixel(view, cx + dx, cy + dy, outline);
        }
    });
    for (const double degrees : {start, start + sweep}) {
        const double radians = degrees * std::numbers::pi / 180.0;
        const int ex = static_cast<int>(std::lround(rx * std::cos(radians)));
        const int ey = static_cast<int>(std::lround(-ry * std::sin(radians)));
        DrawLine(view, cx, cy, cx + ex, cy + ey, outline, thickness);
    }
}

void DrawText8x8(SurfaceView view, int x, int y, std::string_view text, int size,
                 ColorIndex colour) {
    size = std::max(size, 1);
    for (const char character : text) {
        const Glyph8x8& glyph = GlyphFor(static_cast<unsigned char>(character));
        for (int row = 0; row < 8; ++row) {
            const uint8_t bits = glyph[static_cast<size_t>(row)];
            if (bits == 0) continue;
            const int top = y + row * size;
            for (int column = 0; column < 8; ++column) {
                if ((bits & (0x80 >> column)) == 0) continue;
                const int left = x + column * size;
                FillRect(view, left, top, left + size - 1, top + size - 1, colour);
            }
        }
        x += 8 * size;
    }
}

}  // namespace molvex
