// Each tool under a limit on threads: started as an unprivileged user whose process
// limit leaves room for fewer threads than it asks for, it works on with what it got
// and writes the same bytes as on one thread. The limit
// counts every process of the user, so the cases run one after another in one test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_pngs.h"
#include "tests/test_support.h"
#include "tests/tool_runs.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::Slurp;
using test::ToolRun;

constexpr int kNobody = 65534;

// The tool as nobody, allowed processes in all (the tool itself among them).
ToolRun RunWithProcessLimit(int processes, const std::string& program,
                            const std::vector<std::string>& arguments) {
    const std::string limit = std::to_string(processes);
    return test::RunCommand(test::WithoutLeakCheck(
        "setpriv --reuid=" + std::to_string(kNobody) + " --regid=" + std::to_string(kNobody) +
        " --clear-groups prlimit --nproc=" + limit + ":" + limit + " " +
        test::ToolCommand(program, arguments)));
}

struct ToolCase {
    std::string program;
    std::vector<std::string> arguments;  // before --threads and the output
    std::string output;
};

TEST(ThreadLimit, ToolsWorkOnWithTheThreadsTheyGet) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the tools as another user";
    test::TempFolder folder;
    fs::permissions(folder.Path(), fs::perms::all);
    // A sloping grey depth map with a raised square, for the constrained method.
    test::PngFixture depth = test::MakePng(240, 120);
    for (int y = 0; y < depth.height; ++y) {
        for (int x = 0; x < depth.width; ++x) {
            const bool square = x > 80 && x < 160 && y > 30 && y < 90;
            depth.samples.push_back(static_cast<uint16_t>(square ? 220 : x / 2));
        }
    }
    test::WriteFileBytes("depth.png", test::EncodePng(depth));
    test::WriteFileBytes("picture.png", test::EncodePng(test::ColourRamps(240, 120)));
    ASSERT_EQ(test::RunBuilt("molvex-hide", {"--seed=3", "depth.png", "dots:8", "st.png"}).status,
              0);

    const std::vector<ToolCase> cases = {
        {"molvex-hide", {"--seed=3", "depth.png", "dots:8"}, "hidden.png"},
        {"molvex-hide", {"--seed=3", "--oversample=4", "depth.png", "dots:8"}, "smooth.png"},
        {"molvex-decode", {"st.png"}, "decoded.png"},
        {"molvex-animate",
         {"--scene=torus", "--count=5", "--size=160x64", "--seed=2", "dots:4"},
         "torus.gif"},
        {"molvex-pair", {"picture.png", "depth.png"}, "pair.png"},
        {"molvex-pair", {"--kind=wiggle", "--frames=4", "picture.png", "depth.png"}, "wiggle.gif"}};
    for (const ToolCase& tool : cases) {
        std::vector<std::string> one = tool.arguments;
        one.insert(one.end(), {"--threads=1", "one-" + tool.output});
        const ToolRun alone = test::RunBuilt(tool.program, one);
        ASSERT_EQ(alone.status, 0) << tool.program << ": " << alone.err;
        const std::string expected = Slurp("one-" + tool.output);
        ASSERT_FALSE(expected.empty());
        // No thread beside the main one; two for eight asked; room left beside the
        // workers asked for, which libimagequant's OpenMP team would overrun.
        for (const auto& [processes, threads] : {std::pair{1, 8}, {3, 8}, {6, 2}}) {
            SCOPED_TRACE(tool.program + " " + test::Joined(tool.arguments) + "with " +
                         std::to_string(processes) + " processes, " + std::to_string(threads) +
                         " threads");
            std::vector<std::string> limited = tool.arguments;
            const std::string output =
                std::to_string(processes) + "-" + std::to_string(threads) + "-" + tool.output;
            limited.insert(limited.end(), {"--threads=" + std::to_string(threads), output});
            const ToolRun run = RunWithProcessLimit(processes, tool.program, limited);
            EXPECT_EQ(run.status, 0) << run.err;
            // No word but what the run on one thread said (molvex-decode's figures).
            EXPECT_EQ(run.err, alone.err);
            EXPECT_TRUE(Slurp(output) == expected) << "the same bytes as on one thread";
        }
    }
    // Nothing left behind: the outputs and inputs only.
    std::vector<std::string> names = test::Entries(folder.Path());
    EXPECT_EQ(names.size(), 3u + 4 * cases.size());
}

}  // namespace
}  // namespace molvex
