#pragma once
// The worked example of the row synthesis, worked out by hand once and checked both
// on the synthesis itself and through a whole hide: a 16-pixel depth row holding 2 at
// x = 6..9, the 8-pixel pattern row 0..7, repeat 8 and zScale 1.

#include <cstdint>
#include <vector>

#include "engine/row_synthesis.h"

namespace molvex::test {

inline const std::vector<uint8_t> kExampleDepthRow = {0, 0, 0, 0, 0, 0, 2, 2,
                                                      2, 2, 0, 0, 0, 0, 0, 0};
inline const std::vector<uint8_t> kExamplePatternRow = {0, 1, 2, 3, 4, 5, 6, 7};

struct WorkedRow {
    Symmetry symmetry;
    bool invert;
    std::vector<uint8_t> row;  // the output row
};

// Inverted depths widen the separation instead of narrowing it.
inline const std::vector<WorkedRow> kWorkedRows = {
    {Symmetry::kLeftToRight, false, {4, 5, 6, 7, 0, 1, 2, 3, 6, 7, 0, 1, 0, 1, 2, 3}},
    {Symmetry::kRightToLeft, false, {4, 5, 6, 7, 6, 7, 0, 1, 4, 5, 6, 7, 0, 1, 2, 3}},
    {Symmetry::kSymmetric, false, {4, 5, 6, 7, 6, 7, 2, 3, 4, 5, 6, 1, 0, 1, 2, 3}},
    {Symmetry::kLeftToRight, true, {4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 6, 7, 2, 3}},
    {Symmetry::kRightToLeft, true, {4, 5, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3}},
    {Symmetry::kSymmetric, true, {4, 5, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 0, 7, 2, 3}},
};

}  // namespace molvex::test
