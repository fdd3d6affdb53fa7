#pragma once
// Which method makes a picture from one depth image.

#include <optional>
#include <string>

#include "tools/molvex_hide/cli_options.h"

namespace molvex::cli {

// The method --method names; else the classic for an indexed depth image and the
// constrained for a grey or colour one, by the file's header. A file whose header
// cannot be read goes to the classic method, whose refusal names the problem as the
// menu's would.
Method JobMethod(const HideOptions& options, const std::string& depth);

// Why the line is bad usage: an option of one method given for a depth image whose
// kind gets the other, named with the --method it needs; or empty. Depth images
// whose header cannot be read are left to their job's own refusal.
std::string MethodClash(const CommandLine& line);

}  // namespace molvex::cli
