#pragma once
// How every molvex tool's main runs: a command line it cannot use is answered with
// the reason and a pointer to --help (exit 2); --help and --version print their
// texts (exit 0); otherwise the tool does its work, and a failure ends it with one
// line naming the problem (exit 1).

#include <functional>
#include <optional>
#include <string>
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

// Runs work with the temporary files' cleanup on an interrupt installed, and returns
// its status; a Failure or an ImageError out of it is reported as "tool: message"
// and running out of memory as "tool: " + tooLarge(), each returning kFailed.
int RunWork(std::string_view tool, const std::function<int()>& work,
            const std::function<std::string()>& tooLarge);

// A tool's main once its arguments are parsed: AnswerBeforeWork, else RunWork of
// work(line), with tooLarge(line) for a run out of memory.
template <typename CommandLine, typename Work, typename TooLarge>
int RunTool(const ToolTexts& tool, const Parsed<CommandLine>& parsed, Work work,
            TooLarge tooLarge) {
    if (const std::optional<int> status = AnswerBeforeWork(tool, parsed)) return *status;
    const CommandLine& line = parsed.line;
    return RunWork(
        tool.name, [&] { return work(line); }, [&] { return std::string(tooLarge(line)); });
}

}  // namespace molvex::cli
