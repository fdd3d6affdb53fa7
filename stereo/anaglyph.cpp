/*
 * Merges two equally sized views pixel by pixel into one image. The plain choice copies channels
 * as stored; the Dubois choice decodes bytes to linear light by table, mixes both views through
 * two matrices, then clamps and encodes each sum back to a byte.
 */
#include "stereo/anaglyph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace molvex::stereo {

namespace {

using image::Rgb8;
using Matrix = std::array<std::array<float, 3>, 3>;

// Dubois (2001), the red-cyan matrices: rows give red, green and blue of the
// anaglyph from the left view's and the right view's linear red, green and blue.
constexpr Matrix kDuboisLeft = {
    {{0.456f, 0.500f, 0.176f}, {-0.040f, -0.038f, -0.016f}, {-0.015f, -0.021f, -0.005f}}};
// Matching rows of the two matrices add up to about 1, so white stays white: for red, 1.132 from
// the left and -0.133 from the right give 0.999, which encodes to 255.
constexpr Matrix kDuboisRight = {
    {{-0.043f, -0.088f, -0.002f}, {0.378f, 0.734f, -0.018f}, {-0.072f, -0.113f, 1.226f}}};

// sRGB's transfer, both ways, by table for the 256 stored values.
struct LinearLight {
    std::array<float, 256> fromByte{};
    LinearLight() {
        for (int v = 0; v < 256; ++v) {
            const float c = v / 255.0f;
            fromByte[v] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
    }
};

// Clamping comes first because the negative weights can take a sum outside 0..1: full red on the
// left over black on the right gives green -0.040, stored as 0.
uint8_t ToByte(float linear) {
    const float c = std::clamp(linear, 0.0f, 1.0f);
    const float encoded = c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
    return static_cast<uint8_t>(std::lround(encoded * 255));
}

Rgb8 Dubois(Rgb8 left, Rgb8 right, const LinearLight& light) {
    const std::array<float, 3> l = {light.fromByte[left.r], light.fromByte[left.g],
                                    light.fromByte[left.b]};
    const std::array<float, 3> r = {light.fromByte[right.r], light.fromByte[right.g],
                                    light.fromByte[right.b]};
    std::array<uint8_t, 3> out{};
    for (int channel = 0; channel < 3; ++channel) {
        float sum = 0;
        for (int k = 0; k < 3; ++k)
            sum += kDuboisLeft[channel][k] * l[k] + kDuboisRight[channel][k] * r[k];
        out[channel] = ToByte(sum);
    }
    return {out[0], out[1], out[2]};
}

}  // namespace

image::RgbImage MakeAnaglyph(const image::RgbImage& left, const image::RgbImage& right,
                             AnaglyphColours colours) {
    if (left.Width() != right.Width() || left.Height() != right.Height())
        throw std::invalid_argument("the two views differ in size");
    // Built on the first call that gets here, even for plain colours, and reused afterwards;
    // concurrent first calls wait for it.
    static const LinearLight light;
    image::RgbImage anaglyph(left.Width(), left.Height());
    for (int32_t y = 0; y < left.Height(); ++y) {
        // The size check above lets the same x and y index all three images.
        const Rgb8* l = left.Row(y);
        const Rgb8* r = right.Row(y);
        Rgb8* out = anaglyph.Row(y);
        for (int32_t x = 0; x < left.Width(); ++x)
            out[x] = colours == AnaglyphColours::kPlain ? Rgb8{l[x].r, r[x].g, r[x].b}
                                                        : Dubois(l[x], r[x], light);
    }
    return anaglyph;
}

}  // namespace molvex::stereo
