// The toolkit and the tools built on it alone include nothing of the program: the
// build gives the toolkit no way to (its include folder holds only image/, stereo/, depth/
// and base/), and this keeps the tools' sources to the same rule, where the build cannot
// (molvex-animate's player is given the program's window presenter, and only it).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace molvex {
namespace {

namespace fs = std::filesystem;

// Lines of the C++ files under folder (relative to the sources) that include one of
// the program's folders, as "file: line".
std::vector<std::string> ProgramIncludes(const std::string& folder,
                                         const std::vector<std::string>& allowed = {}) {
    static const std::regex kProgramInclude(
        R"(^\s*#\s*include\s*"(engine|bitmap|palette|generators|ui|platform)/)");
    std::vector<std::string> found;
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(MOLVEX_SOURCE_DIR) / folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string name = fs::relative(entry.path(), MOLVEX_SOURCE_DIR).string();
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);) {
            if (!std::regex_search(line, kProgramInclude)) continue;
            bool permitted = false;
            for (const std::string& prefix : allowed)
                permitted |= line.find(prefix) != std::string::npos;
            if (!(permitted && name == "tools/molvex_animate/player.cpp"))
                found.push_back(name + ": " + line);
        }
    }
    return found;
}

TEST(ToolkitBoundary, TheToolkitAndItsToolsIncludeNothingOfTheProgram) {
    for (const char* folder : {"base", "image", "stereo", "depth", "tools/common",
                               "tools/molvex_decode", "tools/molvex_pair", "tools/molvex_depth"}) {
        EXPECT_EQ(ProgramIncludes(folder), std::vector<std::string>{}) << folder;
    }
    EXPECT_EQ(ProgramIncludes("tools/molvex_animate",
                              {"\"platform/native/sdl_window.h\"", "\"platform/surface.h\""}),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace molvex
