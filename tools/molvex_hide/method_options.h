#pragma once
// The options only one of the two methods reads: the menu's settings for the
// classic one, the viewing model and oversampling for the constrained one. Each
// refusal names the option and what it takes.

#include <span>

#include "tools/common/option_reader.h"
#include "tools/molvex_hide/cli_options.h"

namespace molvex::cli {

std::span<const Option<HideOptions>> ClassicOptions();
std::span<const Option<HideOptions>> ConstrainedOptions();

}  // namespace molvex::cli
