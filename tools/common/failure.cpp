/*
 * Throws a tool's failure and prints one to standard error.
 */
#include "tools/common/failure.h"

#include <cstdio>
#include <utility>

namespace molvex::cli {

void Fail(std::string message) {
    throw Failure{std::move(message)};
}

int ReportFailure(std::string_view tool, std::string_view message) {
    // A string_view need not end in a null, so each length goes in as the precision.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tool.size()), tool.data(),
                 static_cast<int>(message.size()), message.data());
    return kFailed;
}

}  // namespace molvex::cli
