#pragma once
// The engine ends the program on a failed file operation, with the run-time error
// report on its console. Here such an end becomes a refusal of the one hide, with a
// message that names the file as the user knows it.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/molvex_hide/batch_services.h"

namespace molvex::cli {

// Runs work; an end of the program inside it becomes a Failure. names pairs each
// file-layer name with the name the user gave.
void RunReportingEnds(BatchServices& services,
                      const std::vector<std::pair<std::string, std::string>>& names,
                      const std::function<void()>& work);

}  // namespace molvex::cli
