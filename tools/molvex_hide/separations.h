#pragma once
// The far separation a picture is drawn at, from the options and the pattern.

#include "tools/common/synthesis_values.h"
#include "tools/molvex_hide/cli_options.h"
#include "tools/molvex_hide/constrained_job.h"

namespace molvex::cli {

// The repeat width of random dots when none is asked for.
constexpr double kDefaultDotsRepeat = 128;

// Half the eye separation at --dpi, else --repeat, else the pattern's width.
double FarSeparation(const HideOptions& options, const ConstrainedPattern& pattern);

}  // namespace molvex::cli
