#pragma once
// Which method makes a picture from one depth image.

#include <string>

#include "tools/molvex_hide/cli_options.h"

namespace molvex::cli {

// The method the options name or imply; else the classic for an indexed depth image
// and the constrained for a grey or colour one, by the file's header. A file whose
// header cannot be read goes to the classic method, whose refusal names the problem
// as the menu's would. Depth drawn from text or a model is continuous.
Method JobMethod(const HideOptions& options, const std::string& depth);

}  // namespace molvex::cli
