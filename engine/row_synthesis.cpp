#include "engine/row_synthesis.h"

#include <algorithm>
#include <cmath>

#include "bitmap/bitmap_format.h"
#include "platform/graph.h"

namespace molvex {

namespace {

// Row-wide copies with restrict-qualified parameters: the byte row could otherwise
// alias the work rows, which keeps the compiler from vectorising them.
void NarrowCopy(uint8_t* __restrict out, const int16_t* __restrict in, int count) {
    for (int x = 0; x < count; ++x) out[x] = static_cast<uint8_t>(in[x]);
}

void ConvertDepths(int16_t* __restrict depth, const uint8_t* __restrict bytes,
                   const int16_t* __restrict depthOfByte, int count) {
    for (int x = 0; x < count; ++x) depth[x] = depthOfByte[bytes[x]];
}

}  // namespace

int DepthOf(uint8_t value, double zScale) {
    // A byte times a 40-bit significand is exact in a double, so the tie test is
    // exact too; rounding is done by hand so no rounding mode can change it.
    const double product = value * zScale;
    const double below = std::floor(product);
    const double fraction = product - below;
    int depth = static_cast<int>(below);
    if (fraction > 0.5 || (fraction == 0.5 && depth % 2 != 0)) ++depth;
    return depth;
}

Symmetry ParseSymmetry(const std::string& name) {
    if (name == "SYMM") return Symmetry::kSymmetric;
    if (name == "RTL") return Symmetry::kRightToLeft;
    return Symmetry::kLeftToRight;
}

bool SynthesisRows::Prepare(const SynthesisParams& params) {
    prepared_ = false;
    const bool fits = params.width >= 1 && params.width <= kRowBufferSize && params.repeat >= 1 &&
                      params.repeat <= params.patternWidth && params.patternWidth <= INT16_MAX &&
                      params.repeat <= kRowBufferSize && params.zScale >= 0 && params.zScale <= 2;
    if (!fits) return false;

    params_ = params;
    const int width = params.width;
    const int repeat = params.repeat;
    halfRepeat_ = repeat / 2;

    // Positions run from -R - 510 (the leftmost right-to-left copy target) to
    // W - 1 + R + 510 (the rightmost left-to-right one); the fill and the read-outs
    // stay within -R .. W - 1 + R.
    offset_ = repeat + kMaxDepth;
    link_.assign(static_cast<size_t>(width) + 2 * static_cast<size_t>(offset_), 0);
    depth_.assign(static_cast<size_t>(width), 0);

    // The quotient is truncated toward zero, so a negative x rounds up; with x at
    // least -R it is at least -P, which keeps q + P from going negative. x * P stays
    // below 2^31 for every width and repeat that fits rowBuffer.
    const int32_t pattern = params.patternWidth;
    patternIndex_.resize(static_cast<size_t>(width) + 2 * static_cast<size_t>(repeat));
    for (int32_t x = -repeat; x <= width - 1 + repeat; ++x) {
        const int32_t q = x * pattern / repeat;
        patternIndex_[static_cast<size_t>(x + repeat)] =
            static_cast<uint16_t>((q + pattern) % repeat);
    }

    for (int v = 0; v < 256; ++v) {
        const int depth = DepthOf(static_cast<uint8_t>(v), params.zScale);
        depthOfByte_[static_cast<size_t>(v)] = static_cast<int16_t>(params.invert ? -depth : depth);
    }
    prepared_ = true;
    return true;
}

void SynthesisRows::FillLinkRow() {
    if (!prepared_) return;
    int16_t* link = link_.data() + offset_ - params_.repeat;
    const size_t count = patternIndex_.size();
    if (params_.patternWidth != params_.repeat) {
        for (size_t p = 0; p < count; ++p) link[p] = rowBuffer[patternIndex_[p]];
        return;
    }
    // With P = R the quotient is x itself and the pattern row is laid unchanged,
    // one whole repeat after another from -R on; copying runs is much faster.
    const size_t repeat = static_cast<size_t>(params_.repeat);
    for (size_t start = 0; start < count; start += repeat) {
        const size_t run = std::min(repeat, count - start);
        for (size_t k = 0; k < run; ++k) link[start + k] = rowBuffer[k];
    }
}

// The left-to-right copy from x = from up to W - 1.
void SynthesisRows::CopyForward(int from) {
    int16_t* link = link_.data() + offset_;
    const int16_t* depth = depth_.data();
    const int repeat = params_.repeat;
    for (int x = std::max(from, 0); x < params_.width; ++x) link[x + repeat - depth[x]] = link[x];
}

// The right-to-left copy from x = from down to 0.
void SynthesisRows::CopyBackward(int from) {
    int16_t* link = link_.data() + offset_;
    const int16_t* depth = depth_.data();
    const int repeat = params_.repeat;
    for (int x = std::min(from, params_.width - 1); x >= 0; --x)
        link[x - repeat + depth[x]] = link[x];
}

// Output pixels from x = from up to W - 1, each taken from link position x + shift.
void SynthesisRows::ReadOutForward(int from, int shift, int y, bool draw) {
    const int16_t* link = link_.data() + offset_ + shift;
    const int width = params_.width;
    if (!draw) {
        if (from < width) NarrowCopy(rowBuffer.data() + from, link + from, width - from);
        return;
    }
    for (int x = from; x < width; ++x) {
        rowBuffer[x] = static_cast<uint8_t>(link[x]);
        PutPixel(x, y, rowBuffer[x]);
    }
}

// Output pixels from x = from down to 0, each taken from link position x + shift.
void SynthesisRows::ReadOutBackward(int from, int shift, int y, bool draw) {
    const int16_t* link = link_.data() + offset_ + shift;
    if (!draw) {
        // Each output pixel is independent of the others, so the order is free here.
        if (from >= 0) NarrowCopy(rowBuffer.data(), link, from + 1);
        return;
    }
    for (int x = from; x >= 0; --x) {
        rowBuffer[x] = static_cast<uint8_t>(link[x]);
        PutPixel(x, y, rowBuffer[x]);
    }
}

void SynthesisRows::SynthesizeRow(int y, bool draw) {
    if (!prepared_) return;
    const int width = params_.width;
    ConvertDepths(depth_.data(), rowBuffer.data(), depthOfByte_.data(), width);

    switch (params_.symmetry) {
        case Symmetry::kLeftToRight:
            CopyForward(0);
            ReadOutForward(0, halfRepeat_, y, draw);
            break;
        case Symmetry::kRightToLeft:
            CopyBackward(width - 1);
            ReadOutForward(0, -halfRepeat_, y, draw);
            break;
        case Symmetry::kSymmetric: {
            const int centre = width / 2;
            // An inverted depth at the centre can put either start outside the row
            // (for rows narrower than twice the depth); the passes then cover the
            // whole row and never read depths the row does not have.
            const int h = depth_[static_cast<size_t>(centre)] / 2;
            CopyForward(centre + h);
            CopyBackward(centre - h);
            ReadOutForward(centre, halfRepeat_, y, draw);
            ReadOutBackward(centre - 1, -halfRepeat_, y, draw);
            break;
        }
    }
}

}  // namespace molvex
