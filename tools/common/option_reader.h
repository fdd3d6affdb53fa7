#pragma once
// The command line every molvex tool reads: long options only, each given as
// "--name=value" or "--name value", a lone "--" ending them, and everything else an
// operand. Each tool keeps its own options and what they mean.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace molvex::cli {

struct OptionSpec {
    std::string_view name;
    bool takesValue;
};

// Takes one known option with its value ("" for one that takes none); returns why
// the value is refused, or empty.
// A tool's command line as parsed, or the reason it is not a valid one (bad usage).
template <typename CommandLine>
struct Parsed {
    CommandLine line;
    std::string error;
};

using OptionHandler = std::function<std::string(std::string_view name, const std::string& value)>;

// Hands the options to the handler in the order given and the operands to the list;
// returns the first bad usage found, the handler's or an unknown or malformed
// option, and reads no further.
std::string ReadArguments(const std::vector<std::string>& arguments,
                          std::span<const OptionSpec> options, const OptionHandler& handle,
                          std::vector<std::string>& operands);

}  // namespace molvex::cli
