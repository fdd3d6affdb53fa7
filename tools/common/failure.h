#pragma once
// A tool's run that cannot be finished: an input refused or unreadable, or an output
// that cannot be written. Thrown by the tool's own steps and caught by its main,
// which prints the message and exits 1.

#include <string>
#include <string_view>

namespace molvex::cli {

// The exit statuses every molvex tool keeps to.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

// The message names the file and the problem, on one line.
struct Failure {
    std::string message;
};

[[noreturn]] void Fail(std::string message);

// Prints "tool: message" on standard error; returns kFailed, for main to return.
int ReportFailure(std::string_view tool, std::string_view message);

}  // namespace molvex::cli
