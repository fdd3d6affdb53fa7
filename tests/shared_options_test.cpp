// The options the stereogram tools share are read by one declaration: every tool
// that takes one refuses the same bad value in the same words, with status 2, before
// it looks at a file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tool_runs.h"

namespace molvex {
namespace {

struct SharedOption {
    std::string option;
    std::vector<std::string> tools;
    std::string refusal;
};

TEST(SharedOptions, EachToolRefusesABadValueInTheSameWords) {
    const std::vector<std::string> makers = {"molvex-hide", "molvex-animate", "molvex-pair"};
    const std::vector<std::string> all = {"molvex-hide", "molvex-animate", "molvex-pair",
                                          "molvex-decode", "molvex-depth"};
    const SharedOption cases[] = {
        {"--near=grey", makers, "--near wants white or black, not 'grey'"},
        {"--depth=1.5", makers, "--depth wants a number from 0 to 1, not '1.5'"},
        {"--oversample=3",
         {"molvex-hide", "molvex-animate"},
         "--oversample wants 1, 2, 4 or 8, not '3'"},
        {"--seed=4294967296",
         {"molvex-hide", "molvex-animate"},
         "--seed wants a whole number from 0 to 4294967295, not '4294967296'"},
        {"--threads=1025", all, "--threads wants a whole number from 1 to 1024, not '1025'"},
        {"--threads=0", all, "--threads wants a whole number from 1 to 1024, not '0'"},
    };
    for (const SharedOption& c : cases) {
        for (const std::string& tool : c.tools) {
            const test::ToolRun run = test::RunBuilt(tool, {c.option, "a.png", "b.png", "c.png"});
            EXPECT_EQ(run.status, 2) << tool << " " << c.option;
            EXPECT_EQ(run.err, tool + ": " + c.refusal + "\nTry '" + tool +
                                   " --help' for more information.\n")
                << c.option;
        }
    }
}

// A flag shared by the tools takes no value.
TEST(SharedOptions, CrossEyedTakesNoValue) {
    for (const std::string tool : {"molvex-hide", "molvex-animate", "molvex-decode"}) {
        const test::ToolRun run = test::RunBuilt(tool, {"--cross-eyed=yes", "a.png", "b.png"});
        EXPECT_EQ(run.status, 2) << tool;
        EXPECT_NE(run.err.find("--cross-eyed"), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace molvex
