#pragma once
// Builders of the commonest kinds of option, so that a tool's table says what each
// option sets and the wording of their refusals stays the same across the tools.
// set is called with the state and the value read, only once the value is good.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/common/option_reader.h"
#include "tools/common/option_values.h"

namespace molvex::cli {

// An option that takes no value.
template <typename State, typename Set>
Option<State> FlagOption(std::string_view name, Set set) {
    return {name, false, [set](const std::string&, State& state) {
                set(state);
                return std::string();
            }};
}

// An option whose value is one of a few words, in any case, each naming a setting;
// wanted lists them for the refusal.
template <typename State, typename Setting, typename Set>
Option<State> WordOption(std::string_view name, std::vector<std::pair<std::string, Setting>> words,
                         std::string wanted, Set set) {
    return {name, true, [=](const std::string& value, State& state) {
                const std::string word = Lowercase(value);
                for (const auto& [known, setting] : words) {
                    if (word == known) {
                        set(state, setting);
                        return std::string();
                    }
                }
                return "--" + std::string(name) + " wants " + wanted + NotValue(value);
            }};
}

// An option of a whole number from least to most.
template <typename State, typename Set>
Option<State> WholeOption(std::string_view name, int least, int most, Set set) {
    return {name, true, [=](const std::string& value, State& state) {
                const std::optional<int> whole = ParseWholeWithin(value, least, most);
                if (!whole) {
                    return "--" + std::string(name) + " wants a whole number from " +
                           std::to_string(least) + " to " + std::to_string(most) + NotValue(value);
                }
                set(state, *whole);
                return std::string();
            }};
}

// An option whose value parse reads, giving nothing for text it refuses; wanted
// says what it takes, for the refusal.
template <typename State, typename Parse, typename Set>
Option<State> ParsedOption(std::string_view name, std::string wanted, Parse parse, Set set) {
    return {name, true, [=](const std::string& value, State& state) {
                const auto parsed = parse(value);
                if (!parsed) return "--" + std::string(name) + " wants " + wanted + NotValue(value);
                set(state, *parsed);
                return std::string();
            }};
}

}  // namespace molvex::cli
