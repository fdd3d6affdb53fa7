/*
 * Walks the arguments once, sorting them into operands and options, and passes each known option
 * to the handler as soon as its value is found. The first refusal ends the walk, so options and
 * operands read before it have already taken effect.
 */
#include "tools/common/option_reader.h"

#include <optional>

namespace molvex::cli {

namespace {

const OptionSpec* Find(std::span<const OptionSpec> options, std::string_view name) {
    for (const OptionSpec& spec : options) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

}  // namespace

std::string ReadArguments(const std::vector<std::string>& arguments,
                          std::span<const OptionSpec> options, const OptionHandler& handle,
                          std::vector<std::string>& operands) {
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is an operand, as it is to most programs.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!argument.starts_with("--")) return "unknown option '" + argument + "'";
        const size_t equals = argument.find('=');
        // Without an '=', equals is npos and the length stays huge, so substr takes the rest of
        // the argument: "--size" and "--size=4x4" both give "size".
        const std::string name = argument.substr(2, equals - 2);
        const std::string shown = "--" + name;
        const OptionSpec* spec = Find(options, name);
        if (!spec) return "unknown option '" + shown + "'";
        std::optional<std::string> value;
        if (equals != std::string::npos) value = argument.substr(equals + 1);
        if (!spec->takesValue && value) return "option '" + shown + "' takes no value";
        if (spec->takesValue && !value) {
            if (i + 1 == arguments.size()) return "option '" + shown + "' wants a value";
            // The next argument is taken as the value whatever it looks like, even "--" or another
            // option, and the step of i keeps it from being read again. "--name=" never gets here:
            // its value is present, though empty.
            value = arguments[++i];
        }
        if (std::string error = handle(spec->name, value.value_or("")); !error.empty()) {
            return error;
        }
    }
    return {};
}

}  // namespace molvex::cli
