// molvex-depth: depth maps from text and 3D models, as 16-bit grey PNG files.

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "depth/depth_source.h"
#include "image/image_error.h"
#include "image/picture_writers.h"
#include "image/temp_files.h"
#include "tools/common/failure.h"
#include "tools/common/tool_start.h"
#include "tools/molvex_depth/cli_options.h"

namespace {

using molvex::cli::kDone;

constexpr char kTool[] = "molvex-depth";
// Depth maps are smooth; level 3 is most of level 6's size in less time.
constexpr int kPngZlibLevel = 3;

int Fail(const std::string& message) {
    return molvex::cli::ReportFailure(kTool, message);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace molvex;
    const depth_cli::ParseResult parsed =
        depth_cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto status =
            cli::AnswerBeforeWork({kTool, depth_cli::kUsage, depth_cli::kVersion}, parsed)) {
        return *status;
    }
    const depth_cli::CommandLine& line = parsed.line;

    image::InstallInterruptCleanup();
    try {
        const image::Grey16Image depth =
            depth::Grey16Of(depth::DrawSourceDepth(line.source, line.settings));
        image::WritePng(line.output, depth, {kPngZlibLevel, {}});
    } catch (const image::ImageError& error) {
        return Fail(error.what());
    } catch (const std::bad_alloc&) {
        return Fail(line.source + ": too large to hold in memory");
    }
    return kDone;
}
