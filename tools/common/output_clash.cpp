/*
 * Compares the output with each named input and throws at the first that is the same file, so the
 * call belongs before the output is opened for writing.
 */
#include "tools/common/output_clash.h"

#include "image/output_file.h"
#include "tools/common/failure.h"

namespace molvex::cli {

void RefuseOutputOverInput(const std::string& output,
                           const std::vector<std::pair<std::string, std::string>>& inputs) {
    for (const auto& [input, what] : inputs) {
        if (!input.empty() && image::SameFile(output, input)) {
            Fail(output + ": is the " + what + " " + input + "; choose another output");
        }
    }
}

}  // namespace molvex::cli
