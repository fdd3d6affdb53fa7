// molvex-hide's constrained method and its report, through the built binary: the
// options and their refusals, the method each kind of depth image gets, and the
// pictures and reports it makes, checked against hand-worked separations.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace molvex {
namespace {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the tool in the current folder (the test's own).
ToolRun RunTool(const std::vector<std::string>& arguments) {
    std::string command = Quoted(MOLVEX_BINARY_DIR "/molvex-hide");
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " >tool.out 2>tool.err </dev/null";
    const int raw = std::system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp("tool.out");
    run.err = Slurp("tool.err");
    std::filesystem::remove("tool.out");
    std::filesystem::remove("tool.err");
    return run;
}

std::string Joined(const std::vector<std::string>& arguments) {
    std::string shown;
    for (const std::string& argument : arguments) shown += argument + " ";
    return shown;
}

class MolvexHideConstrainedTest : public ::testing::Test {
  protected:
    test::TempFolder folder;
};

// ---- usage ----

// Each refusal is one line that names the option (or the pattern) and what it
// takes, and comes before any file is opened: none of the files here exist.
TEST_F(MolvexHideConstrainedTest, BadValuesAndClashingOptionsAreUsageErrors) {
    struct Case {
        std::vector<std::string> options;
        std::string pattern;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--depth=1.5"}, "p.bmp", "--depth wants a number from 0 to 1, not '1.5'"},
        {{"--depth=-0.1"}, "p.bmp", "--depth wants a number from 0 to 1, not '-0.1'"},
        {{"--depth=third"}, "p.bmp", "--depth wants a number from 0 to 1, not 'third'"},
        {{"--oversample=3"}, "p.bmp", "--oversample wants 1, 2, 4 or 8, not '3'"},
        {{"--oversample=16"}, "p.bmp", "--oversample wants 1, 2, 4 or 8, not '16'"},
        {{}, "dots:1", "the pattern dots:N wants N from 2 to 256, not 'dots:1'"},
        {{}, "dots:300", "the pattern dots:N wants N from 2 to 256, not 'dots:300'"},
        {{}, "dots:many", "the pattern dots:N wants N from 2 to 256, not 'dots:many'"},
        {{"--method=best"}, "p.bmp", "--method wants classic or constrained, not 'best'"},
        {{"--near=grey"}, "p.bmp", "--near wants white or black, not 'grey'"},
        {{"--threads=0"}, "p.bmp", "--threads wants a whole number from 1 to 1024, not '0'"},
        {{"--dpi=0"}, "p.bmp", "--dpi wants a number above 0 and up to 10000, not '0'"},
        {{"--dpi=300", "--eye-separation=63"},
         "p.bmp",
         "--eye-separation wants a length above 0 and up to 200mm, such as 63mm or 2.5in, "
         "not '63'"},
        {{"--eye-separation=63mm"},
         "p.bmp",
         "--eye-separation needs --dpi, the resolution the picture is seen at"},
        {{"--dpi=300", "--eye-separation=2.5in", "--repeat=90"},
         "p.bmp",
         "--repeat and --eye-separation both set the repeat width; give one"},
        {{"--repeat=97.5"},
         "p.bmp",
         "--repeat takes a fraction of a pixel only with "
         "--method=constrained"},
        {{"--repeat=0.5", "--method=constrained"},
         "p.bmp",
         "--repeat wants a whole number, or with the constrained method a number from 1 to "
         "16384, not '0.5'"},
        {{"--repeat=0", "--oversample=4"},
         "p.bmp",
         "--repeat wants a whole number, or with the constrained method a number from 1 to "
         "16384, not '0'"},
        {{"--colours=16"}, "p.bmp", "--colours wants 256, not '16'"},
        {{"--colours=256", "--oversample=1"},
         "p.bmp",
         "--colours is for oversampled pictures (--oversample 2, 4 or 8); at 1 the picture "
         "keeps the pattern's palette"},
        {{"--method=classic", "--oversample=4"},
         "p.bmp",
         "--oversample is for the constrained method, not --method=classic"},
        {{"--method=classic"},
         "dots:2",
         "a dots:N pattern is for the constrained method, "
         "not --method=classic"},
        {{"--method=constrained", "--z-scale=2"},
         "p.bmp",
         "--z-scale is for the classic method, not --method=constrained"},
        {{"--no-caption", "--depth=0.5"},
         "p.bmp",
         "--no-caption is for the classic method and --depth for the constrained one; give "
         "the options of one method"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"depth.png", c.pattern, "out.png"});
        SCOPED_TRACE(Joined(arguments));
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "molvex-hide: " + c.message +
                               "\nTry 'molvex-hide --help' for more information.\n");
        EXPECT_FALSE(folder.Exists("out.png"));
    }
}

}  // namespace
}  // namespace molvex
