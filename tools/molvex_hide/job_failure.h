#pragma once
// A hide that cannot be made: an input refused or unreadable, or an output that
// cannot be written. The message names the file and the problem, on one line.

#include <string>

namespace molvex::cli {

struct JobFailure {
    std::string message;
};

[[noreturn]] inline void Refuse(std::string message) {
    throw JobFailure{std::move(message)};
}

}  // namespace molvex::cli
