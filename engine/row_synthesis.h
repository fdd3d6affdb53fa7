#pragma once
// Link-and-copy synthesis of one stereogram row from a pattern row and a depth row.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace molvex {

enum class Symmetry { kLeftToRight, kSymmetric, kRightToLeft };

struct SynthesisParams {
    int width = 0;         // W, pixels of the depth row and the output
    int repeat = 0;        // R, the repeat width (at least 1)
    int patternWidth = 0;  // P, the pattern's width (at least R)
    double zScale = 1.0;   // a 6-byte real value, 0..2
    bool invert = false;
    Symmetry symmetry = Symmetry::kSymmetric;
};

// The largest depth a byte can give: 255 at zScale 2.
constexpr int kMaxDepth = 510;

// The two work rows of one hide run, sized from W and R so that every fill
// position, copy target and read-out position lies inside them.
class SynthesisRows {
  public:
    // Sizes the work rows for one run. Refuses (returns false, and the row calls then
    // leave rowBuffer alone) a width outside 1..4097, a repeat below 1, above the
    // pattern width or wider than rowBuffer, a pattern width above 32767 and a
    // zScale outside 0..2.
    bool Prepare(const SynthesisParams& params);
    // Lays the pattern row (in rowBuffer) across -R .. W-1+R.
    void FillLinkRow();
    // Converts the depth row in rowBuffer, runs the copy passes and leaves the
    // output row in rowBuffer[0..W-1], drawing each index at (x, y) when draw is set.
    void SynthesizeRow(int y, bool draw = true);

    int16_t LinkAt(int x) const { return link_[static_cast<size_t>(x + offset_)]; }
    int16_t DepthAt(int x) const { return depth_[static_cast<size_t>(x)]; }

  private:
    void CopyForward(int from);
    void CopyBackward(int from);
    void ReadOutForward(int from, int shift, int y, bool draw);
    void ReadOutBackward(int from, int shift, int y, bool draw);

    SynthesisParams params_;
    bool prepared_ = false;
    int halfRepeat_ = 0;
    int offset_ = 0;  // array index of position 0
    // rowBuffer index of the pattern pixel for each fill position -R .. W-1+R; the
    // mapping is the same for every row, so it is worked out once per run.
    std::vector<uint16_t> patternIndex_;
    std::array<int16_t, 256> depthOfByte_{};  // signed for the hide type
    std::vector<int16_t> link_;
    std::vector<int16_t> depth_;
};

// The depth of one byte: round(v * zScale) with ties to even.
int DepthOf(uint8_t value, double zScale);

// "LTR", "SYMM" or "RTL"; any other text is taken as "LTR", as the symmetry dialog
// does with an unknown key.
Symmetry ParseSymmetry(const std::string& name);

}  // namespace molvex
