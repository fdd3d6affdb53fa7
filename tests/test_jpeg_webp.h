#pragma once
// JPEG and WebP fixtures written by the tests through libjpeg's and libwebp's own
// encoders, and JPEG files decoded by libjpeg directly, for comparison with what the
// tools make of them.

#include <cstdint>
#include <vector>

namespace molvex::test {

struct Samples8 {
    int width = 0, height = 0;
    int channels = 1;              // 1 (grey), 3 (RGB) or 4 (CMYK, for JPEG)
    std::vector<uint8_t> samples;  // every channel of every pixel, top row first
};

// Baseline (or progressive) JPEG at the quality, chroma at full resolution. CMYK is
// stored as given, with the Adobe marker that says it is inverted (255 no ink).
std::vector<uint8_t> EncodeJpeg(const Samples8& picture, int quality, bool progressive = false);
Samples8 DecodeJpeg(const std::vector<uint8_t>& file);

// RGB pictures only; lossless keeps every sample.
std::vector<uint8_t> EncodeWebpLossless(const Samples8& picture);
std::vector<uint8_t> EncodeWebpLossy(const Samples8& picture, float quality);

// The same samples as a PNG file (8-bit grey or RGB).
std::vector<uint8_t> EncodePng8(const Samples8& picture);

}  // namespace molvex::test
