#pragma once
// The figures of a --report and their wording, apart from how they are measured.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace molvex::cli {

// Typical eyes: a far separation wider than half of it cannot be fused.
constexpr double kTypicalEyeSeparationMm = 63;
// Less depth than this, in px of separation, is too flat to see.
constexpr double kFlattestSpan = 3;

struct ReportFigures {
    double far = 0;   // px, the separation of the far plane
    double near = 0;  // px, of the near plane
    int64_t levels = 0;
    std::optional<double> dpi;
    std::optional<double> hiddenShare;   // unset: the method does not track it
    std::optional<double> decodedShare;  // unset: decodeProblem says why
    std::string decodeProblem;
    double span = 0;         // px between the largest and smallest separation drawn
    double largestJump = 0;  // px of separation between neighbouring pixels
};

// The report's lines, each starting with name.
void PrintReport(std::FILE* to, const std::string& name, const ReportFigures& figures);

}  // namespace molvex::cli
