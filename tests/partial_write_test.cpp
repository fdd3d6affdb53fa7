// A write that fails part-way through, in each tool: under a limit on file size the
// output cannot be written whole, and the file that was there before stays as it was,
// byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_bitmaps.h"
#include "tests/test_pngs.h"
#include "tests/test_support.h"
#include "tests/tool_runs.h"

namespace molvex {
namespace {

using test::Slurp;
using test::ToolRun;

// Far smaller than any output below, larger than the old outputs and the messages.
constexpr int kMostFileBytes = 1024;
const std::string kOld = "the output of an earlier run\n";

struct WriteCase {
    std::string program;
    std::vector<std::string> arguments;  // the output last
};

TEST(PartialWrite, AFailedWriteLeavesTheOldOutputAsItWas) {
    test::TempFolder folder;
    test::PngFixture depth = test::MakePng(400, 240);
    for (int y = 0; y < depth.height; ++y) {
        for (int x = 0; x < depth.width; ++x)
            depth.samples.push_back(x > 120 && x < 280 && y > 60 && y < 180 ? 200 : 40);
    }
    test::WriteFileBytes("depth.png", test::EncodePng(depth));
    test::WriteFileBytes("picture.png", test::EncodePng(test::ColourRamps(400, 240)));
    test::BitmapSpec indexed;
    indexed.width = 400;
    indexed.height = 240;
    indexed.rows = test::MakeRows(400, 240, [](int x, int y) { return uint8_t((x + y) / 8); });
    indexed.palette = test::TestPalette(256);
    test::WriteFileBytes("depth.bmp", test::EncodeBitmap(indexed));
    indexed.width = indexed.height = 64;
    indexed.rows = test::MakeRows(64, 64, [](int x, int y) { return uint8_t(x * 7 + y * 13); });
    test::WriteFileBytes("pattern.bmp", test::EncodeBitmap(indexed));
    ASSERT_EQ(test::RunBuilt("molvex-hide", {"--seed=5", "depth.png", "dots:8", "st.png"}).status,
              0);
    std::filesystem::create_directory("frames");

    const std::vector<WriteCase> cases = {
        {"molvex-hide", {"--seed=5", "depth.png", "dots:8", "hidden.png"}},
        {"molvex-hide", {"--seed=5", "--oversample=2", "depth.png", "dots:8", "hidden.bmp"}},
        {"molvex-hide", {"--method=classic", "depth.bmp", "pattern.bmp", "classic.bmp"}},
        {"molvex-decode", {"st.png", "decoded.png"}},
        {"molvex-animate", {"--scene=torus", "--count=3", "--size=400x240", "dots:8", "t.gif"}},
        {"molvex-animate",
         {"--scene=torus", "--count=3", "--size=400x240", "dots:8", "frames/f0000.png"}},
        {"molvex-pair", {"picture.png", "depth.png", "pair.png"}},
        {"molvex-pair", {"--kind=wiggle", "picture.png", "depth.png", "wiggle.gif"}},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.program + " " + test::Joined(c.arguments));
        const std::string& output = c.arguments.back();
        test::WriteFileBytes(output, std::vector<uint8_t>(kOld.begin(), kOld.end()));
        // A frame output goes to the folder; its first frame is the file to keep.
        std::vector<std::string> arguments = c.arguments;
        if (output.starts_with("frames/")) arguments.back() = "frames/";
        const ToolRun run = test::RunCommand("prlimit --fsize=" + std::to_string(kMostFileBytes) +
                                             " " + test::ToolCommand(c.program, arguments));
        EXPECT_NE(run.status, 0) << "the write cannot have succeeded";
        EXPECT_TRUE(Slurp(output) == kOld) << "the old output was changed";
        // Without the limit the same run replaces it.
        const ToolRun whole = test::RunBuilt(c.program, arguments);
        EXPECT_EQ(whole.status, 0) << whole.err;
        EXPECT_GT(Slurp(output).size(), size_t{kMostFileBytes}) << "an output the limit cuts";
    }
}

}  // namespace
}  // namespace molvex
