#pragma once
// An animation that cannot be made: a frame or file refused or unreadable, or an
// output that cannot be written. The message names the first offending file.

#include <string>
#include <utility>

namespace molvex::animate {

struct Failure {
    std::string message;
};

[[noreturn]] inline void Fail(std::string message) {
    throw Failure{std::move(message)};
}

}  // namespace molvex::animate
