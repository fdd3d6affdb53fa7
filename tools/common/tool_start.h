#pragma once
// How every molvex tool's main begins: a command line it cannot use is answered
// with the reason and a pointer to --help (exit 2); --help and --version print
// their texts (exit 0); otherwise the tool goes on to its work.

#include <optional>
#include <string_view>

#include "tools/common/option_reader.h"

namespace molvex::cli {

struct ToolTexts {
    std::string_view name;  // as the tool is run, e.g. "molvex-hide"
    std::string_view usage;
    std::string_view version;
};

// Prints "tool: why" and the pointer to --help on standard error; returns
// kBadUsage, for main to return.
int ReportBadUsage(std::string_view tool, std::string_view why);

// The exit status when the run ends with the answer to bad usage, --help or
// --version, in that order; nothing when the tool has work to do.
std::optional<int> AnswerBeforeWork(const ToolTexts& tool, std::string_view error, bool help,
                                    bool version);

template <typename CommandLine>
std::optional<int> AnswerBeforeWork(const ToolTexts& tool, const Parsed<CommandLine>& parsed) {
    return AnswerBeforeWork(tool, parsed.error, parsed.line.help, parsed.line.version);
}

}  // namespace molvex::cli
