/*
 * Reads the arguments of molvex-depth into a source, an output and drawing settings, or into an
 * error text. One table joins the shared depth-source options with the thread count, help and
 * version; ParseCommandLine applies it, then checks the operands left over.
 */
#include "tools/molvex_depth/cli_options.h"

#include <string_view>

#include "image/output_file.h"
#include "tools/common/depth_source_options.h"
#include "tools/common/option_reader.h"
#include "tools/common/option_values.h"
#include "tools/common/synthesis_options.h"

namespace molvex::depth_cli {

namespace {

const std::vector<cli::Option<CommandLine>>& Options() {
    static const std::vector<cli::Option<CommandLine>> table = [] {
        std::vector<cli::Option<CommandLine>> options;
        // The shared options fill a SourceSettings and know nothing of CommandLine, so this lambda
        // leads them to the member. It must return a reference: values written to a copy would be
        // lost.
        cli::AddOptions(options, cli::DepthSourceOptions(),
                        [](CommandLine& line) -> depth::SourceSettings& { return line.settings; });
        options.push_back(cli::ThreadsOption<CommandLine>(
            [](CommandLine& line, int threads) { line.settings.threads = threads; }));
        cli::AddOptions(options, cli::HelpAndVersionOptions<CommandLine>());
        return options;
    }();
    return table;
}

bool NamesPng(const std::string& name) {
    // The length is tested first because size() - 4 would wrap round for a shorter name and make
    // substr throw. Case is ignored, so MAP.PNG passes.
    return name.size() >= 4 &&
           cli::Lowercase(std::string_view(name).substr(name.size() - 4)) == ".png";
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseResult result;
    CommandLine& line = result.line;
    std::vector<std::string> operands;
    result.error = cli::ReadOptions<CommandLine>(arguments, Options(), line, operands);
    if (!result.error.empty() || line.help || line.version) return result;
    if (operands.size() != 2) {
        result.error = operands.size() < 2 ? "missing operand: SOURCE OUTPUT.png wanted"
                                           : "too many operands: SOURCE OUTPUT.png wanted";
        return result;
    }
    line.source = operands[0];
    line.output = operands[1];
    // Both names are already stored when this check fails, so callers must look at error before
    // using them.
    if (!NamesPng(line.output) && line.output != image::kStandardOutput) {
        result.error = "the output is a 16-bit PNG file; name it .png, not '" + line.output + "'";
    }
    return result;
}

}  // namespace molvex::depth_cli
