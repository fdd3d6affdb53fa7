#pragma once
// The command line every molvex tool reads: long options only, each given as
// "--name=value" or "--name value", a lone "--" ending them, and everything else an
// operand. Each tool keeps its own options and what they mean.

#include <algorithm>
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

// A tool's command line as parsed, or the reason it is not a valid one (bad usage).
template <typename CommandLine>
struct Parsed {
    CommandLine line;
    std::string error;
};

// Takes one known option with its value ("" for one that takes none); returns why
// the value is refused, or empty.
using OptionHandler = std::function<std::string(std::string_view name, const std::string& value)>;

// Hands the options to the handler in the order given and the operands to the list;
// returns the first bad usage found, the handler's or an unknown or malformed
// option, and reads no further.
std::string ReadArguments(const std::vector<std::string>& arguments,
                          std::span<const OptionSpec> options, const OptionHandler& handle,
                          std::vector<std::string>& operands);

// One option a tool reads, with what it does: apply takes the value ("" for an
// option that takes none) into the tool's State and returns why the value is
// refused, or empty.
template <typename State>
struct Option {
    std::string_view name;
    bool takesValue;
    std::function<std::string(const std::string& value, State& state)> apply;
};

// As ReadArguments, each option applied to state by its own entry of the table.
template <typename State>
std::string ReadOptions(const std::vector<std::string>& arguments,
                        std::span<const Option<State>> options, State& state,
                        std::vector<std::string>& operands) {
    std::vector<OptionSpec> specs;
    for (const Option<State>& option : options) specs.push_back({option.name, option.takesValue});
    const auto handle = [&](std::string_view name, const std::string& value) {
        const auto option = std::ranges::find(options, name, &Option<State>::name);
        return option->apply(value, state);
    };
    return ReadArguments(arguments, specs, handle, operands);
}

// Adds options written for a part of a tool's state as options of the whole:
// partOf finds the part in the whole (by default the part is the whole).
template <typename State, typename Options, typename PartOf = std::identity>
void AddOptions(std::vector<Option<State>>& table, const Options& options, PartOf partOf = {}) {
    for (const auto& option : options) {
        table.push_back({option.name, option.takesValue,
                         [apply = option.apply, partOf](const std::string& value, State& state) {
                             return apply(value, partOf(state));
                         }});
    }
}

// --help and --version, read into a command line's help and version.
template <typename CommandLine>
std::vector<Option<CommandLine>> HelpAndVersionOptions() {
    return {{"help", false,
             [](const std::string&, CommandLine& line) {
                 line.help = true;
                 return std::string();
             }},
            {"version", false, [](const std::string&, CommandLine& line) {
                 line.version = true;
                 return std::string();
             }}};
}

}  // namespace molvex::cli
