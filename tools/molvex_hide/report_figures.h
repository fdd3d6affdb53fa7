#pragma once
// The wording of a --report's figures, which the toolkit measures.

#include <cstdio>
#include <optional>
#include <string>

#include "stereo/hide_figures.h"

namespace molvex::cli {

// Typical eyes: a far separation wider than half of it cannot be fused.
constexpr double kTypicalEyeSeparationMm = 63;
// Less depth than this, in px of separation, is too flat to see.
constexpr double kFlattestSpan = 3;

// The report's lines, each starting with name; lengths in mm too when dpi is set.
void PrintReport(std::FILE* to, const std::string& name, const stereo::HideFigures& figures,
                 std::optional<double> dpi);

}  // namespace molvex::cli
