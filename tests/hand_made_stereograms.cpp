/*
 * Builds test pictures whose depth is known and measures how well a decoded picture matches it. A
 * depth map goes to HandMadeStereogram, which links the pixels of each row that must share a
 * colour, then colours the row from left to right; CompareDepth later sets the decoded grey
 * against the same map. The random pictures draw from a generator seeded by the caller, so a seed
 * gives the same picture again.
 */
#include "tests/hand_made_stereograms.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace molvex::test {

using image::Rgb8;
using image::RgbImage;

// The width must exceed twice the margin, or the divisor is zero or negative. With width 100 and
// margin 10, x = 10 gives 0, x = 50 gives 0.5 and x = 90 gives 1; the clamp flattens both sides.
DepthMap Ramp(int32_t width, int32_t height, int32_t margin) {
    DepthMap depth(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double t = static_cast<double>(x - margin) / (width - 2 * margin);
            depth.At(x, y) = static_cast<float>(std::clamp(t, 0.0, 1.0));
        }
    }
    return depth;
}

DepthMap Sphere(int32_t width, int32_t height) {
    DepthMap depth(width, height);
    const double radius = 0.45 * height;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double dx = (x - width / 2.0) / radius;
            const double dy = (y - height / 2.0) / radius;
            const double r2 = dx * dx + dy * dy;
            // The height of a unit sphere over the plane: 1 in the middle, falling to 0 at the
            // rim. At 0.6 of the radius it is sqrt(1 - 0.36) = 0.8.
            depth.At(x, y) = r2 < 1 ? static_cast<float>(std::sqrt(1 - r2)) : 0.0f;
        }
    }
    return depth;
}

DepthMap Steps(int32_t width, int32_t height, int32_t margin) {
    DepthMap depth(width, height);
    const int32_t top = height / 10;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Distance to the nearest edge of the outer plateau, negative outside it: 0..39 is the
            // middle step, and 40 onwards the top.
            const int32_t inset =
                std::min({x - margin, width - 1 - margin - x, y - top, height - 1 - top - y});
            depth.At(x, y) = inset < 0 ? 0.0f : inset < 40 ? 0.5f : 1.0f;
        }
    }
    return depth;
}

namespace {

// Ties b to a (a < b) in a row where every pixel points at a partner on its left or
// at itself; pixels already tied elsewhere join the same chain.
void Tie(std::vector<int32_t>& same, int32_t a, int32_t b) {
    // Links point left or at the pixel itself, and b falls on each turn, so the loop ends. If 9
    // already points at 2, tying 5 to 9 goes on to tie 2 to 5, and all three share a colour. If 9
    // points at 7, it is 7 that gets tied to 5.
    for (;;) {
        const int32_t c = same[b];
        if (c == b) {
            same[b] = a;
            return;
        }
        if (c == a) return;
        if (c < a) {
            b = a;
            a = c;
        } else {
            b = c;
        }
    }
}

}  // namespace

Rgb8 RandomDot(int32_t, int32_t, std::mt19937& random) {
    const uint32_t bits = random();
    return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
            static_cast<uint8_t>(bits >> 16)};
}

Rgb8 Texture(int32_t x, int32_t y, std::mt19937& random) {
    // A wave stays within 1.6 either way, so a channel is 128 plus or minus 112 and 12 of grain: 4
    // to 252.
    const auto wave = [&](double fx, double fy, double phase) {
        return std::sin(fx * x + fy * y + phase) + 0.6 * std::sin(2.3 * fx * x - 1.7 * fy * y);
    };
    std::uniform_int_distribution<int> grain(-12, 12);
    const auto channel = [&](double value) {
        return static_cast<uint8_t>(std::clamp(128 + 70 * value + grain(random), 0.0, 255.0));
    };
    // The braces fix the order of the three grain draws, left to right; as function arguments they
    // could be drawn in any order.
    return {channel(wave(0.21, 0.13, 0)), channel(wave(0.17, -0.19, 1.3)),
            channel(wave(-0.27, 0.11, 2.1))};
}

RgbImage HandMadeStereogram(const DepthMap& depth, double far, double near,
                            const Colouring& colouring, uint32_t seed) {
    return HandMadeStereogram(std::vector<DepthMap>{depth}, far, near, colouring, seed);
}

// There must be at least one layer, and the others must cover the size of the first, which sets
// the picture's.
RgbImage HandMadeStereogram(const std::vector<DepthMap>& layers, double far, double near,
                            const Colouring& colouring, uint32_t seed) {
    std::mt19937 random(seed);
    const DepthMap& first = layers.front();
    RgbImage picture(first.Width(), first.Height());
    std::vector<int32_t> same(static_cast<size_t>(first.Width()));
    for (int32_t y = 0; y < first.Height(); ++y) {
        for (int32_t x = 0; x < first.Width(); ++x) same[x] = x;
        for (const DepthMap& depth : layers) {
            for (int32_t x = 0; x < first.Width(); ++x) {
                // Rounding NaN to an integer has no defined result, so a pixel without depth in
                // this layer ties nothing.
                if (std::isnan(depth.At(x, y))) continue;
                const int32_t s =
                    static_cast<int32_t>(std::lround(far + depth.At(x, y) * (near - far)));
                // An odd separation puts the extra pixel on the right: for s = 91 the pair is x -
                // 45 and x + 46. Pairs reaching over a border are dropped whole.
                const int32_t left = x - s / 2;
                const int32_t right = left + s;
                if (left >= 0 && right < first.Width()) Tie(same, left, right);
            }
        }
        // Goes left to right because same[x] is never right of x, so the pixel copied from already
        // has its colour. Only pixels that point at themselves call for a new one.
        for (int32_t x = 0; x < first.Width(); ++x) {
            picture.At(x, y) = same[x] == x ? colouring(x, y, random) : picture.At(same[x], y);
        }
    }
    return picture;
}

RgbImage Narrowed(const RgbImage& wide, int32_t scale) {
    // Columns left over by the division are dropped: 10 wide at scale 3 gives 3, and the last
    // column is not used.
    RgbImage narrow(wide.Width() / scale, wide.Height());
    for (int32_t y = 0; y < narrow.Height(); ++y) {
        for (int32_t x = 0; x < narrow.Width(); ++x) {
            int r = 0, g = 0, b = 0;
            for (int32_t k = 0; k < scale; ++k) {
                const Rgb8 colour = wide.At(x * scale + k, y);
                r += colour.r, g += colour.g, b += colour.b;
            }
            // Adding half the scale rounds to the nearest value: a sum of 5 over 3 pixels gives (5
            // + 1) / 3 = 2, not 1.
            narrow.At(x, y) = {static_cast<uint8_t>((r + scale / 2) / scale),
                               static_cast<uint8_t>((g + scale / 2) / scale),
                               static_cast<uint8_t>((b + scale / 2) / scale)};
        }
    }
    return narrow;
}

RgbImage SmoothNoise(int32_t width, int32_t height, uint32_t seed) {
    std::mt19937 random(seed);
    RgbImage picture(width, height);
    std::vector<double> sum(static_cast<size_t>(width) * height * 3, 0);
    for (const int32_t cell : {37, 13, 5}) {
        // Blending reads the grid point after the pixel's own cell, so one more than the started
        // cells is needed: at width 100 and cell 37, x = 99 lies in cell 2 and reads column 3 of
        // 4.
        const int32_t columns = width / cell + 2, rows = height / cell + 2;
        std::vector<double> grid(static_cast<size_t>(columns) * rows * 3);
        for (double& value : grid) value = std::uniform_real_distribution<double>(-1, 1)(random);
        const auto at = [&](int32_t gx, int32_t gy, int c) {
            return grid[(static_cast<size_t>(gy) * columns + gx) * 3 + c];
        };
        // Runs from 0 to 1 with no slope at either end, so neighbouring cells meet without a
        // crease.
        const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const int32_t gx = x / cell, gy = y / cell;
                const double tx = smooth(double(x % cell) / cell),
                             ty = smooth(double(y % cell) / cell);
                for (int c = 0; c < 3; ++c) {
                    const double top = at(gx, gy, c) + tx * (at(gx + 1, gy, c) - at(gx, gy, c));
                    const double bottom =
                        at(gx, gy + 1, c) + tx * (at(gx + 1, gy + 1, c) - at(gx, gy + 1, c));
                    // Finer octaves weigh less, in proportion to their cell: 1, 13/37 and 5/37.
                    // The sum can reach about 1.49, which times 90 passes the 8-bit range, hence
                    // the clamp below.
                    sum[(static_cast<size_t>(y) * width + x) * 3 + c] +=
                        (top + ty * (bottom - top)) * cell / 37.0;
                }
            }
        }
    }
    for (size_t i = 0; i < picture.Pixels().size(); ++i) {
        const auto channel = [&](int c) {
            return static_cast<uint8_t>(std::clamp(128 + 90 * sum[i * 3 + c], 0.0, 255.0));
        };
        picture.Pixels()[i] = {channel(0), channel(1), channel(2)};
    }
    return picture;
}

// A least-squares line from grey to depth, so the decoder's scale and offset do not matter, and a
// negative slope shows depth turned round. The grey picture must cover the map's size.
Agreement CompareDepth(const image::GreyImage& grey, const DepthMap& depth, int32_t margin) {
    double n = 0, sg = 0, sz = 0, sgg = 0, sgz = 0;
    for (int32_t y = 0; y < depth.Height(); ++y) {
        for (int32_t x = margin; x < depth.Width() - margin; ++x) {
            const double g = grey.At(x, y), z = depth.At(x, y);
            if (std::isnan(z)) continue;
            n += 1, sg += g, sz += z, sgg += g * g, sgz += g * z;
        }
    }
    Agreement agreement;
    const double spread = n * sgg - sg * sg;
    // Zero when all the greys are equal or no pixel counts. No line can be fitted then, and the
    // result stays at slope 0 and share 0 instead of dividing by zero.
    if (spread <= 0) return agreement;
    agreement.slope = (n * sgz - sg * sz) / spread;
    const double offset = (sz - agreement.slope * sg) / n;
    double close = 0;
    for (int32_t y = 0; y < depth.Height(); ++y) {
        for (int32_t x = margin; x < depth.Width() - margin; ++x) {
            if (std::isnan(depth.At(x, y))) continue;
            const double fitted = offset + agreement.slope * grey.At(x, y);
            if (std::abs(fitted - depth.At(x, y)) <= 0.05) close += 1;
        }
    }
    agreement.closeShare = close / n;
    return agreement;
}

}  // namespace molvex::test
