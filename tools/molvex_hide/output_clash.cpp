/*
 * Keeps a job from writing over its own inputs: the output is compared with each input in turn,
 * and a match is refused with a message that tells which input it is. An empty input name is
 * skipped.
 */
#include "tools/molvex_hide/output_clash.h"

#include <filesystem>

#include "tools/molvex_hide/job_failure.h"

namespace molvex::cli {

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    // Sees through links, but cannot match files that do not exist yet; then the resolved paths
    // are compared, or the names as typed if those cannot be resolved.
    if (std::filesystem::equivalent(a, b, error)) return true;
    const auto canonicalA = std::filesystem::weakly_canonical(a, error);
    if (error) return a == b;
    const auto canonicalB = std::filesystem::weakly_canonical(b, error);
    return error ? a == b : canonicalA == canonicalB;
}

}  // namespace

void RefuseOutputOverInput(const std::string& output,
                           const std::vector<std::pair<std::string, std::string>>& inputs) {
    for (const auto& [input, what] : inputs) {
        if (!input.empty() && SameFile(output, input)) {
            Refuse(output + ": is the " + what + " " + input + "; choose another output");
        }
    }
}

}  // namespace molvex::cli
