#pragma once
// The options only one of the two methods reads: the menu's settings for the
// classic one, the viewing model and oversampling for the constrained one.

#include <string>
#include <string_view>

#include "tools/molvex_hide/cli_options.h"

namespace molvex::cli {

// Each sets option (its long name without the dashes) from value; returns why the
// value is refused, naming the option and what it takes, or empty.
std::string ApplyClassicOption(std::string_view option, const std::string& value,
                               HideOptions& options);
std::string ApplyConstrainedOption(std::string_view option, const std::string& value,
                                   HideOptions& options);

}  // namespace molvex::cli
