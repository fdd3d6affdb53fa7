// molvex-depth: depth maps from text and 3D models, as 16-bit grey PNG files.

#include <string>
#include <vector>

#include "depth/depth_source.h"
#include "image/picture_writers.h"
#include "tools/common/failure.h"
#include "tools/common/tool_start.h"
#include "tools/molvex_depth/cli_options.h"

namespace {

using molvex::cli::kDone;

constexpr char kTool[] = "molvex-depth";
// Depth maps are smooth; level 3 is most of level 6's size in less time.
constexpr int kPngZlibLevel = 3;

}  // namespace

int main(int argc, char** argv) {
    using namespace molvex;
    return cli::RunTool(
        {kTool, depth_cli::kUsage, depth_cli::kVersion},
        depth_cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc)),
        [](const depth_cli::CommandLine& line) {
            const image::Grey16Image depth =
                depth::Grey16Of(depth::DrawSourceDepth(line.source, line.settings));
            image::WritePng(line.output, depth, {kPngZlibLevel, {}});
            return kDone;
        },
        [](const depth_cli::CommandLine& line) {
            return line.source + ": too large to hold in memory";
        });
}
