#include "tools/molvex_depth/cli_options.h"

#include <string_view>

#include "image/output_file.h"
#include "tools/common/depth_source_options.h"
#include "tools/common/option_reader.h"
#include "tools/common/option_values.h"

namespace molvex::depth_cli {

namespace {

constexpr int kMostThreads = 1024;

constexpr cli::OptionSpec kOptions[] = {
    {"size", true},        {"font", true},    {"bevel", true}, {"view", true},
    {"perspective", true}, {"threads", true}, {"help", false}, {"version", false},
};

bool NamesPng(const std::string& name) {
    return name.size() >= 4 &&
           cli::Lowercase(std::string_view(name).substr(name.size() - 4)) == ".png";
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    CommandLine& line = result.line;
    std::vector<std::string> operands;
    const auto handle = [&](std::string_view option, const std::string& value) -> std::string {
        if (cli::IsDepthSourceOption(option)) {
            return cli::ApplyDepthSourceOption(option, value, line.settings);
        }
        if (option == "threads") {
            const std::optional<int> threads = cli::ParseWholeWithin(value, 1, kMostThreads);
            if (!threads)
                return "--threads wants a whole number from 1 to 1024" + cli::NotValue(value);
            line.settings.threads = *threads;
        } else if (option == "help") {
            line.help = true;
        } else if (option == "version") {
            line.version = true;
        }
        return {};
    };
    result.error = cli::ReadArguments(arguments, kOptions, handle, operands);
    if (!result.error.empty() || line.help || line.version) return result;
    if (operands.size() != 2) {
        result.error = operands.size() < 2 ? "missing operand: SOURCE OUTPUT.png wanted"
                                           : "too many operands: SOURCE OUTPUT.png wanted";
        return result;
    }
    line.source = operands[0];
    line.output = operands[1];
    if (!NamesPng(line.output) && line.output != image::kStandardOutput) {
        result.error = "the output is a 16-bit PNG file; name it .png, not '" + line.output + "'";
    }
    return result;
}

}  // namespace molvex::depth_cli
