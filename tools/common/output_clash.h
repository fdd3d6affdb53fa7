#pragma once
// An output must never be written over one of the run's own inputs.

#include <string>
#include <utility>
#include <vector>

namespace molvex::cli {

// Refuses (Failure) an output that is one of the inputs, each given with what it
// is ("depth image", "pattern", ...). Inputs with an empty name are skipped.
void RefuseOutputOverInput(const std::string& output,
                           const std::vector<std::pair<std::string, std::string>>& inputs);

}  // namespace molvex::cli
