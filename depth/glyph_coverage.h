#pragma once
// Laid-out text drawn as coverage: the share of each pixel the letters ink, 0..1,
// by FreeType's anti-aliasing rasteriser on the unhinted outlines.

#include <cstdint>
#include <vector>

#include "depth/framing.h"
#include "depth/text_layout.h"
#include "image/image.h"

namespace molvex::depth {

// Adds the layout's ink, placed by its font units, into coverage (each pixel keeps
// the larger value), clipped to the picture.
void DrawCoverage(const TextLayout& layout, const Placement& placement,
                  image::Image<float>& coverage);

// The same ink kept as the rasteriser's runs, row by row: a picture of text held in
// the size of its outlines rather than of the picture.
class CoverageSpans {
  public:
    CoverageSpans(const TextLayout& layout, const Placement& placement, int32_t width,
                  int32_t height);
    // Adds more ink, placed again: spans may overlap.
    void Add(const TextLayout& layout, const Placement& placement);
    // Sorts the runs by row; call once all ink is added, before Row.
    void Seal();

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool RowInked(int32_t row) const { return rowStarts_[row] != rowStarts_[row + 1]; }
    // Row's width coverages: 0 with each run's share, the larger where runs overlap,
    // exactly the values DrawCoverage leaves.
    void Row(int32_t row, float* coverage) const;

    struct Span {
        int32_t row, from, to;  // pixels from..to - 1 of row
        float share;
    };

  private:
    int32_t width_, height_;
    std::vector<Span> spans_;
    std::vector<size_t> rowStarts_;  // once sealed, row r's spans from rowStarts_[r]
};

}  // namespace molvex::depth
