// The tools' command lines read numbers with one reader: what one tool refuses, the
// others refuse too, whichever option takes the number.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"
#include "tests/tool_runs.h"
#include "tools/common/option_values.h"

namespace molvex {
namespace {

using cli::ParseNumber;
using cli::ParseWhole;

// Pins down the number grammar of the command-line tools at two levels. The first test calls
// ParseNumber and ParseWhole directly and expects an empty optional for a refused spelling. The
// second runs the built programs with bad --repeat values and checks the exit status, the message
// and that the folder is still empty, so a tool that read its numbers in some other way would show
// up there.
TEST(CommandLineNumbers, OneSpellingPerNumber) {
    EXPECT_EQ(ParseNumber("-3"), -3.0);
    EXPECT_EQ(ParseNumber("97.5"), 97.5);
    EXPECT_EQ(ParseNumber("2E1"), 20.0);
    EXPECT_EQ(ParseWhole("-5"), -5);
    EXPECT_EQ(ParseWhole("9223372036854775807"), 9223372036854775807LL);
    // The menu's prompts take '+' and '$' hexadecimal; the command lines take neither.
    for (const char* refused : {"$40", "+40", ".5", "5.", "-", "1e", "0x10", "4 0", "1,5"}) {
        EXPECT_EQ(ParseNumber(refused), std::nullopt) << refused;
        EXPECT_EQ(ParseWhole(refused), std::nullopt) << refused;
    }
    // A fraction or an exponent is refused even where the value is whole, as in 1e2. One above the
    // largest 64-bit value is refused too, not clamped as the menu's ParseInteger does.
    for (const char* refused : {"1.5", "1e2", "9223372036854775808", ""}) {
        EXPECT_EQ(ParseWhole(refused), std::nullopt) << refused;
    }
}

TEST(CommandLineNumbers, EveryToolRefusesWhatTheOthersRefuse) {
    test::TempFolder folder;
    struct Case {
        std::string program;
        std::vector<std::string> options;   // before --repeat
        std::vector<std::string> operands;  // after it
    };
    // None of these input files is written to the folder, so the message about --repeat also shows
    // that the option is judged before a missing file is reported.
    const Case tools[] = {
        {"molvex-hide", {}, {"depth.bmp", "pattern.bmp", "out.bmp"}},
        {"molvex-hide", {"--method=constrained"}, {"depth.png", "pattern.png", "out.png"}},
        {"molvex-animate", {"--scene=torus"}, {"dots:2", "out.gif"}},
    };
    for (const Case& tool : tools) {
        for (const std::string value : {"$40", "+40", ".5e2", "40."}) {
            std::vector<std::string> line = tool.options;
            line.push_back("--repeat=" + value);
            line.insert(line.end(), tool.operands.begin(), tool.operands.end());
            SCOPED_TRACE(tool.program + " " + test::Joined(line));
            const test::ToolRun run = test::RunBuilt(tool.program, line);
            EXPECT_EQ(run.status, 2);
            EXPECT_NE(run.err.find("--repeat wants"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("not '" + value + "'"), std::string::npos) << run.err;
        }
    }
    EXPECT_TRUE(test::Entries(folder.Path()).empty());
}

}  // namespace
}  // namespace molvex
