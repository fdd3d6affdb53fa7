#include "stereo/random_dots.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace molvex::stereo {
namespace {

// SplitMix64: the state steps by a fixed odd constant and each step is mixed; one
// draw per pixel, in row order from the top-left.
class DotDraws {
  public:
    explicit DotDraws(uint32_t seed) : state_(seed) {}
    uint64_t Next() {
        state_ += 0x9E3779B97F4A7C15u;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

  private:
    uint64_t state_;
};

uint8_t Channel(double value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

// Hue in turns, saturation and lightness 0..1.
image::Rgb8 FromHsl(double hue, double saturation, double lightness) {
    const double chroma = (1 - std::abs(2 * lightness - 1)) * saturation;
    const auto part = [&](double shift) {
        const double k = std::fmod(shift + hue * 12, 12);
        return lightness - chroma / 2 * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    return {Channel(part(0)), Channel(part(8)), Channel(part(4))};
}

// Stereo fusion works on lightness, so the colours run evenly from dark to light,
// and neighbouring dots differ in brightness whatever colours they draw. The hue
// turns by the golden angle from one to the next, so that colours close in
// lightness are far apart in hue, at a moderate saturation that keeps the field
// calm.
image::Palette DotPalette(int colours) {
    image::Palette palette;
    palette.count = colours;
    if (colours == 2) {
        palette.colours[1] = {255, 255, 255};
        return palette;
    }
    constexpr double kGoldenTurn = 0.3819660112501051;
    for (int k = 0; k < colours; ++k) {
        const double lightness = 0.1 + 0.8 * k / (colours - 1);
        palette.colours[static_cast<size_t>(k)] = FromHsl(k * kGoldenTurn, 0.5, lightness);
    }
    return palette;
}

}  // namespace

image::IndexedImage RandomDots(int colours, int32_t width, int32_t height, uint32_t seed) {
    if (colours < 2 || colours > 256) throw std::invalid_argument("dots: 2..256 colours");
    if (width < 0 || height < 0) throw std::invalid_argument("dots: negative size");
    image::IndexedImage dots;
    dots.palette = DotPalette(colours);
    dots.indices = image::Image<uint8_t>(width, height);
    DotDraws draws(seed);
    for (uint8_t& dot : dots.indices.Pixels()) {
        // The draw's top 32 bits scaled to 0..colours-1.
        dot = static_cast<uint8_t>(((draws.Next() >> 32) * static_cast<uint64_t>(colours)) >> 32);
    }
    return dots;
}

}  // namespace molvex::stereo
