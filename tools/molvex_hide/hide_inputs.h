#pragma once
// The refusals both methods make of a hide's inputs before drawing anything.

#include <string>

#include "tools/molvex_hide/cli_options.h"

namespace molvex::cli {

// Refuses (Failure) an output that is the depth image, the pattern or the colour
// map --palette names.
void RefuseOutputOverHideInputs(const HideOptions& options, const std::string& depth,
                                const std::string& pattern, const std::string& output);

// Refuses (Failure) a --palette=map:FILE whose file cannot be opened.
void RefuseMissingColourMap(const HideOptions& options);

}  // namespace molvex::cli
